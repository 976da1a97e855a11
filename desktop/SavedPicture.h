#pragma once
#include <ctime>
#include <string>

namespace ck {

/// "Cupcake-Kitchen-YYYYMMDD-HHMMSS.png" at `when`, local time; the `copy`-th picture of the
/// same second (2, 3, ...) gets "-2", "-3" before the extension.
std::string pictureFileName(std::time_t when, int copy = 1);

enum class CopyResult { Done, NameTaken, Failed };
/// Copies `from` to a new file `to`, never over an existing one; on failure nothing is left
/// behind and `why` says what went wrong.
CopyResult copyToNewFile(const std::string& from, const std::string& to, std::string& why);

} // namespace ck
