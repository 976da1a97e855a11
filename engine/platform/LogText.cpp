#include "engine/platform/LogText.h"

#include <algorithm>
#include <cstdio>

namespace ck {
namespace {

/// Bytes of the UTF-8 character that starts with `lead` (1 for a byte that starts none).
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    return 1;
}

bool isContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

/// The escape that stands for the character `c` (empty: it is shown as it is). Terminals and
/// log viewers start a new line at C0 controls and also at NEL and the Unicode separators.
std::string escapeFor(std::string_view c) {
    const auto b0 = static_cast<unsigned char>(c[0]);
    if (c.size() == 1) {
        if (b0 == '\n') return "\\n";
        if (b0 == '\r') return "\\r";
        if (b0 == '\t') return "\\t";
        if (b0 < 0x20 || b0 == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", b0);
            return buf;
        }
        return {};
    }
    const auto b1 = static_cast<unsigned char>(c[1]);
    if (c.size() == 2 && b0 == 0xc2 && b1 >= 0x80 && b1 <= 0x9f) {
        char buf[10];
        std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(b1));
        return buf;
    }
    if (c.size() == 3 && b0 == 0xe2 && b1 == 0x80 &&
        (static_cast<unsigned char>(c[2]) == 0xa8 || static_cast<unsigned char>(c[2]) == 0xa9))
        return static_cast<unsigned char>(c[2]) == 0xa8 ? "\\u2028" : "\\u2029";
    return {};
}

} // namespace

std::string clipForLog(std::string_view text, size_t maxChars) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars) + 32);
    size_t i = 0;
    while (i < text.size()) {
        size_t n = utf8Length(static_cast<unsigned char>(text[i]));
        // A broken sequence is taken byte by byte, as it came.
        if (i + n > text.size()) n = 1;
        for (size_t k = 1; k < n; ++k)
            if (!isContinuation(static_cast<unsigned char>(text[i + k]))) n = 1;
        const std::string_view c = text.substr(i, n);
        const std::string escaped = escapeFor(c);
        const size_t width = escaped.empty() ? n : escaped.size();
        if (out.size() + width > maxChars) break;
        if (escaped.empty())
            out.append(c);
        else
            out += escaped;
        i += n;
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

} // namespace ck
