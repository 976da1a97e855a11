/*
 * Tries a real create and unlink, and reports the errno text of whichever fails.
 */
#include "engine/platform/WritableFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ck {

std::string folderWriteProblem(const std::string& dir) {
    // An empty `dir` gets no slash, so the working directory is probed, not `/`.
    std::string probe = dir;
    if (!probe.empty() && probe.back() != '/') probe += '/';
    // ".NAME.tmp-XXXXXX", the pattern of a write cut short.
    probe += ".write-probe.tmp-XXXXXX";
    // Overwrites the X's in place, so `probe` then holds the name to unlink.
    int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (::unlink(probe.c_str()) != 0) return std::strerror(errno);
    return {};
}

} // namespace ck
