#include "engine/platform/DecimalNumber.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace ck {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Skips a run of digits from i; returns whether any was non-zero (or -1 when there were none).
int skipDigits(std::string_view text, size_t& i) {
    size_t start = i;
    bool nonZero = false;
    while (i < text.size() && isDigit(text[i]))
        nonZero |= text[i++] != '0';
    if (i == start) return -1;
    return nonZero ? 1 : 0;
}

} // namespace

bool parseDecimalNumber(std::string_view text, double& out) {
    // The grammar is checked here, so the conversion below only ever sees a plain number.
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    int whole = skipDigits(text, i);
    int fraction = -1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = skipDigits(text, i);
    }
    if (whole < 0 && fraction < 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (skipDigits(text, i) < 0) return false;
    }
    if (i != text.size()) return false;

    // The classic locale's stream conversion: correctly rounded and blind to setlocale, in
    // libstdc++ and libc++ alike.
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (in.fail() || !std::isfinite(v)) return false;
    if (v == 0 && (whole > 0 || fraction > 0)) return false;
    out = v;
    return true;
}

} // namespace ck
