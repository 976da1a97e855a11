/*
 * Accepts a text only when the whole of it is one number, leaving the caller to word the error. A
 * leading '+' passes for finite numbers but not for the two integer readers.
 */
#include "desktop/Numbers.h"

#include "engine/platform/DecimalNumber.h"

#include <charconv>

namespace ck {

bool parseFiniteNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    // The number reader takes no '+', so one is skipped here; "+-1" stays refused by it.
    if (text.front() == '+') text.remove_prefix(1);
    return parseDecimalNumber(text, out);
}

bool parseUnsigned(std::string_view text, uint64_t& out) {
    if (text.empty() || text.front() == '-') return false;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12ab" is caught by the end check;
    // out keeps its old value.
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
