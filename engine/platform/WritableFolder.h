#pragma once
#include <string>

namespace ck {

/// Whether files can be made in `dir`: a probe file is created there and removed at once
/// (under a name `AtomicFile::removeLeftovers` knows, should a kill come between the two).
/// Empty when it can; else why not, in the system's words ("Permission denied", "Read-only
/// file system"). A folder that can be read but not written looks fine until the first
/// save; asking first lets a run refuse to start instead of losing everything at its end.
std::string folderWriteProblem(const std::string& dir);

} // namespace ck
