#pragma once
#include <string_view>

namespace ck {

/// Reads a whole text as a finite decimal number in the C notation ("1", "-0.25", ".5", "5.",
/// "1e-3"), whatever locale the process runs in: the point is always '.', and the value is the
/// nearest double, as the standard library's conversion rounds it. No sign '+', no spaces, no
/// hex, "inf" or "nan". A value too large for a double, or a non-zero one too small to be told
/// from zero, is refused. Written out because libc++ (the Android NDK's C++ library) has no
/// floating-point std::from_chars, and strtod follows the process's locale.
bool parseDecimalNumber(std::string_view text, double& out);

} // namespace ck
