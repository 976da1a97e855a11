#pragma once
#include <string>
#include <string_view>

namespace ck {

/// UTF-8 to UTF-16, for the platform's strings (characters outside the Basic Multilingual Plane
/// become surrogate pairs). Each ill-formed sequence becomes one U+FFFD, counting the longest
/// start of a valid sequence as one (the Unicode standard's recommended practice); `replaced`,
/// when given, receives how many were replaced.
std::u16string utf8ToUtf16(std::string_view text, int* replaced = nullptr);

} // namespace ck
