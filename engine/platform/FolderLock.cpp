#include "engine/platform/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ck {

FolderLock::Result FolderLock::acquire(const std::string& dir, std::string& why) {
    release();
    // The folder itself is locked, so no lock file is ever left behind.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return Result::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        why = err == EWOULDBLOCK ? "another game is running on it" : std::strerror(err);
        return err == EWOULDBLOCK ? Result::InUse : Result::Unusable;
    }
    m_fd = fd;
    return Result::Locked;
}

void FolderLock::release() {
    if (m_fd < 0) return;
    ::close(m_fd); // closing the only descriptor drops the lock
    m_fd = -1;
}

} // namespace ck
