#include "engine/platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {

std::string RegularFileRead::why(size_t maxBytes) const {
    switch (status) {
    case Status::Ok:
        return "read";
    case Status::Missing:
        return "missing";
    case Status::NotRegular:
        if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
        if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
        if (S_ISDIR(mode)) return "it is a folder, not a regular file";
        if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
        return "not a regular file";
    case Status::TooLarge:
        return std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
               " allowed";
    case Status::Error:
        break;
    }
    return std::strerror(error);
}

int openRegularFile(const std::string& path, RegularFileRead& r) {
    // Non-blocking, so opening a FIFO with no writer returns at once; the type is then
    // checked on what was opened, which closes the race between a check and the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.error = errno;
        r.status = errno == ENOENT  ? RegularFileRead::Status::Missing
                   : errno == ENXIO ? RegularFileRead::Status::NotRegular
                                    : RegularFileRead::Status::Error;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        r.error = errno;
        ::close(fd);
        return -1;
    }
    r.mode = unsigned(st.st_mode);
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        r.status = RegularFileRead::Status::NotRegular;
        return -1;
    }
    // A regular file never blocks; reads from here on are ordinary ones.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    r.size = st.st_size < 0 ? 0 : size_t(st.st_size);
    r.status = RegularFileRead::Status::Ok;
    return fd;
}

RegularFileRead readRegularFile(const std::string& path, size_t maxBytes) {
    RegularFileRead r;
    int fd = openRegularFile(path, r);
    if (fd < 0) return r;
    if (r.size > maxBytes) {
        ::close(fd);
        r.status = RegularFileRead::Status::TooLarge;
        return r;
    }
    r.bytes.resize(r.size);
    size_t got = 0;
    // One byte more than the cap is asked for, so a file that grows meanwhile is seen.
    for (;;) {
        if (got == r.bytes.size()) {
            if (got > maxBytes) break;
            r.bytes.resize(std::min(maxBytes + 1, got + 65536));
        }
        ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = errno;
            ::close(fd);
            r.bytes.clear();
            r.status = RegularFileRead::Status::Error;
            return r;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        r.size = got;
        r.bytes.clear();
        r.status = RegularFileRead::Status::TooLarge;
        return r;
    }
    r.bytes.resize(got);
    r.size = got;
    r.status = RegularFileRead::Status::Ok;
    return r;
}

} // namespace ck
