#include "engine/platform/AssetSource.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {

namespace {

// Guards the g_source pointer only, not the reads made through the reference that instance()
// returns.
std::mutex g_mutex;
std::shared_ptr<AssetSource> g_source;

// Only the bytes of one asset, never a whole stream of unknown length, are read at once.
constexpr Sint64 kMaxAssetBytes = Sint64(256) << 20;

} // namespace

// Creates the default on first use, and again after setInstance(null). The reference lasts only
// until the next setInstance, which destroys the source behind it.
AssetSource& AssetSource::instance() {
    std::lock_guard lock(g_mutex);
    if (!g_source) g_source = std::make_shared<SdlFileAssetSource>();
    return *g_source;
}

void AssetSource::setInstance(std::unique_ptr<AssetSource> source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

std::string AssetSource::whyNotThere(const std::string&) {
    return "missing";
}

bool AssetSource::exists(const std::string& path) {
    SDL_RWops* in = open(path);
    if (!in) return false;
    SDL_RWclose(in);
    return true;
}

std::optional<AssetStamp> AssetSource::stamp(const std::string& path) {
    SDL_RWops* in = open(path);
    if (!in) return std::nullopt;
    Sint64 size = SDL_RWsize(in);
    SDL_RWclose(in);
    if (size < 0) return std::nullopt;
    return AssetStamp{uint64_t(size), 0};
}

std::optional<std::string> AssetSource::readAll(const std::string& path) {
    SDL_RWops* in = open(path);
    if (!in) return std::nullopt;
    std::optional<std::string> text;
    Sint64 size = SDL_RWsize(in);
    // The size is checked before the buffer is allocated; a negative one means the stream cannot
    // tell its length.
    if (size >= 0 && size <= kMaxAssetBytes) {
        std::string bytes(size_t(size), '\0');
        // With an item size of 1, SDL_RWread returns the number of bytes read. A short read leaves
        // text empty, so callers never get part of an asset.
        if (size == 0 || SDL_RWread(in, bytes.data(), 1, bytes.size()) == bytes.size())
            text = std::move(bytes);
    }
    SDL_RWclose(in);
    return text;
}

// Only the caller's maxBytes limits this read; kMaxAssetBytes plays no part.
RegularFileRead AssetSource::read(const std::string& path, size_t maxBytes) {
    RegularFileRead r;
    SDL_RWops* in = open(path);
    if (!in) {
        r.status = RegularFileRead::Status::Missing;
        return r;
    }
    Sint64 size = SDL_RWsize(in);
    if (size < 0) {
        r.status = RegularFileRead::Status::Error;
    } else if (uint64_t(size) > maxBytes) {
        // Nothing has been read yet; the real size is passed on with the refusal.
        r.status = RegularFileRead::Status::TooLarge;
        r.size = size_t(size);
    } else {
        r.bytes.assign(size_t(size), '\0');
        r.size = size_t(size);
        bool whole =
            size == 0 || SDL_RWread(in, r.bytes.data(), 1, r.bytes.size()) == r.bytes.size();
        r.status = whole ? RegularFileRead::Status::Ok : RegularFileRead::Status::Error;
        if (!whole) r.bytes.clear();
    }
    SDL_RWclose(in);
    return r;
}

namespace {
// Whether something other than a regular file or a folder lies on disk at `path`.
bool isSpecialFileOnDisk(const std::string& path) {
    // stat follows links, so a link to a device counts as one. A path not found on disk gives
    // false, which leaves SDL free to look for it elsewhere.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}
} // namespace

SDL_RWops* SdlFileAssetSource::open(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return SDL_RWFromFile(path.c_str(), "rb"); // an APK's
    // A FIFO or a device would block or never end: not an asset.
    if (isSpecialFileOnDisk(path)) return nullptr;
    RegularFileRead why;
    int fd = openRegularFile(path, why);
    if (fd < 0) {
        // A folder opens too and fails at the first read: "cannot be decoded", not "missing".
        return S_ISDIR(why.mode) ? SDL_RWFromFile(path.c_str(), "rb") : nullptr;
    }
    // Opened without blocking and checked on the descriptor itself, so nothing swapped in
    // after a check is read.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    return SDL_RWFromFP(file, SDL_TRUE);
}

RegularFileRead SdlFileAssetSource::read(const std::string& path, size_t maxBytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return readRegularFile(path, maxBytes);
    // A folder on the way that may not be searched: the file may be there, only not for us.
    if (errno == EACCES || errno == EPERM) {
        RegularFileRead denied;
        denied.status = RegularFileRead::Status::Error;
        denied.error = errno;
        return denied;
    }
    return AssetSource::read(path, maxBytes);
}

std::string SdlFileAssetSource::whyNotThere(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return AssetSource::whyNotThere(path);
    }
    if (errno == ENOENT || errno == ENOTDIR) return "missing";
    return std::string("cannot be read: ") + std::strerror(errno);
}

std::optional<AssetStamp> SdlFileAssetSource::stamp(const std::string& path) {
    std::error_code ec;
    AssetStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    // No size from the disk, as for a path inside an APK: the stream's size is used, with a
    // modification time of 0.
    if (ec) return AssetSource::stamp(path);
    auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    // Raw ticks of the file system's clock, fit for comparing stamps but not for showing as a
    // date.
    stamp.modified = int64_t(written.time_since_epoch().count());
    return stamp;
}

// An empty name stands for the current directory. Passing ec makes an error come back as false
// instead of an exception.
bool SdlFileAssetSource::hasFolder(const std::string& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir.empty() ? std::string(".") : dir, ec);
}

} // namespace ck
