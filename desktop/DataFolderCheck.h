#pragma once
#include <string>

namespace ck {

/// Why a run may not start on the data folder `dir` though it could lock it: the folder can be
/// read but nothing can be made in it (a read-only disk, another user's folder), so every
/// setting and photo of the run would be lost at its end. Empty when files can be written
/// there; else the one line the run ends with (exit code 1), before anyone plays.
std::string dataFolderRefusal(const std::string& dir);

} // namespace ck
