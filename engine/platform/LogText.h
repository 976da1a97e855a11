#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ck {

/// Outside text quoted in a log line (an environment value, a file name, a key): control
/// characters escaped (`\n`, `\r`, `\t`, `\xNN`, and the Unicode line breaks as `\u0085`,
/// `\u2028`, `\u2029`), so no value can end the line or start one of its own; then at most
/// `maxChars` bytes of that (never cutting a UTF-8 character or an escape in two), followed by
/// how long the text was in all, so a 200 MB junk file costs one short line.
std::string clipForLog(std::string_view text, size_t maxChars = 200);

/// The longest line the log writes; anything longer is clipped the same way.
constexpr size_t kMaxLogLine = 4096;

/// How much of a file or folder path a log line quotes: any path the system takes (PATH_MAX).
constexpr size_t kMaxLoggedPath = 4096;

/// A path quoted in a log line (`clipForLog` with room for any real path).
inline std::string pathForLog(std::string_view path) {
    return clipForLog(path, kMaxLoggedPath);
}

} // namespace ck
