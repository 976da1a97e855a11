#include "desktop/Numbers.h"

#include <charconv>
#include <cmath>

namespace ck {

bool parseFiniteNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    // from_chars takes no '+', so one is skipped here; "+-1" stays refused below.
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    double v = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseUnsigned(std::string_view text, uint64_t& out) {
    if (text.empty() || text.front() == '-') return false;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

bool parseInteger(std::string_view text, int& out) {
    if (text.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

} // namespace ck
