#include "engine/platform/AtomicFile.h"

#include "engine/platform/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {

std::atomic<int> g_failures{0};
std::mutex g_faultMutex;
std::string g_faultStep;
int g_faultErrno = 0;

/// True when the test fault names this step; errno is then set as the fault says.
bool injected(const char* step) {
    std::lock_guard lock(g_faultMutex);
    if (g_faultStep.empty() || g_faultStep != step) return false;
    errno = g_faultErrno;
    return true;
}

bool writeAll(int fd, std::string_view data) {
    if (injected("write")) return false;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

int fsyncRetrying(int fd) {
    if (injected("fsync")) return -1;
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r;
}

std::string parentDirectory(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool failed(const std::string& path, const char* tag, const char* what, int err) {
    ++g_failures;
    logf(LogLevel::Error, tag, "[%s] cannot write the file: %s: %s", path.c_str(), what,
         std::strerror(err));
    return false;
}

} // namespace

bool AtomicFile::write(const std::string& path, std::string_view bytes, const char* tag,
                       bool sync) {
    if (path.empty() || path.back() == '/') return failed(path, tag, "no file name", EINVAL);
    // Only a regular file (or a link, which the rename replaces) may be replaced: renaming over
    // a device or FIFO would take it away from whoever else uses it.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return failed(path, tag, "not a regular file", EEXIST);

    // A hidden unique name beside the file: same file system, so the rename is atomic, and
    // mkostemp creates it with O_EXCL, so an existing name or link is never opened.
    const std::string dir = parentDirectory(path);
    std::string tmp = dir + "/." + baseName(path) + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return failed(path, tag, "cannot create a temporary file", errno);
    ::fchmod(fd, 0644);

    const char* step = nullptr;
    if (!writeAll(fd, bytes))
        step = "write";
    else if (sync && fsyncRetrying(fd) != 0)
        step = "fsync";
    if (step) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return failed(path, tag, step, err);
    }
    if (injected("close") || ::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return failed(path, tag, "close", err);
    }
    if (injected("rename") || ::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return failed(path, tag, "rename", err);
    }
    if (!sync) return true;
    // The rename is only durable once the folder's entry is on disk too; the file is whole
    // either way, so this is only a warning.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || fsyncRetrying(dfd) != 0)
        logf(LogLevel::Warning, tag, "[%s] written, but cannot sync the folder %s: %s",
             path.c_str(), dir.c_str(), std::strerror(errno));
    if (dfd >= 0) ::close(dfd);
    return true;
}

int AtomicFile::removeLeftovers(const std::string& dir) {
    int removed = 0;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    while (dirent* e = ::readdir(d)) {
        // ".NAME.tmp-XXXXXX", as write() makes them.
        const std::string name = e->d_name;
        const size_t mark = name.rfind(".tmp-");
        if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2 ||
            name.size() - mark != 5 + 6)
            continue;
        const std::string path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

int AtomicFile::failures() {
    return g_failures;
}

void AtomicFile::countFailure() {
    ++g_failures;
}

void AtomicFile::resetFailures() {
    g_failures = 0;
}

void AtomicFile::failStepForTests(std::string step, int error) {
    std::lock_guard lock(g_faultMutex);
    g_faultStep = std::move(step);
    g_faultErrno = error;
}

} // namespace ck
