#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ck {

/// Outside text quoted in a log line: at most `maxChars` bytes of it (never cutting a UTF-8
/// character in two), then how long it was in all, so a 200 MB junk file costs one short line.
std::string clipForLog(std::string_view text, size_t maxChars = 200);

/// The longest line the log writes; anything longer is clipped the same way.
constexpr size_t kMaxLogLine = 4096;

} // namespace ck
