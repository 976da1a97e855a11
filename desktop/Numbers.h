#pragma once
#include <cstdint>
#include <string_view>

namespace ck {

/// Strict number reading for the command line and replay scripts: the whole text must be the
/// number (no spaces, no trailing letters), in the C locale whatever the user's locale is.

/// A finite decimal number ("1", "-0.25", "1e-3"); "nan", "inf" and hex are refused.
bool parseFiniteNumber(std::string_view text, double& out);
/// A non-negative decimal integer that fits 64 bits.
bool parseUnsigned(std::string_view text, uint64_t& out);
/// A decimal integer that fits an int (a leading '-' allowed).
bool parseInteger(std::string_view text, int& out);

} // namespace ck
