/*
 * Helpers for the ad layer's output: one escapes text for a log line, the other records an ad call
 * as a trace event.
 */
#include "ads/AdLog.h"

#include "engine/platform/Trace.h"

#include <cstdio>

namespace adlog {

std::string printable(const std::string& s) {
    std::string out;
    // Unsigned, so bytes from 0x80 up pass unchanged and UTF-8 survives; a newline becomes \x0a.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

void adEvent(const char* call, const std::string& network, const std::string& placement) {
    ck::Trace::instance().event("ad",
                                {{"call", call}, {"network", network}, {"placement", placement}});
}

} // namespace adlog
