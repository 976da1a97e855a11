/*
 * Names saved pictures by local time and copies a picture to its new name. The copy reports a
 * taken name separately from other failures, so a caller can tell when another `copy` number is
 * worth trying.
 */
#include "desktop/SavedPicture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ck {
namespace {
constexpr const char* kPicturePrefix = "Cupcake-Kitchen-";
} // namespace

std::string pictureFileName(std::time_t when, int copy) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string(kPicturePrefix) + stamp;
    if (copy > 1) name += "-" + std::to_string(copy);
    return name + ".png";
}

CopyResult copyToNewFile(const std::string& from, const std::string& to, std::string& why) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        why = std::string("cannot read the picture: ") + std::strerror(errno);
        return CopyResult::Failed;
    }
    // "x": made here or not at all, so an earlier copy of the same name is never overwritten.
    std::FILE* out = std::fopen(to.c_str(), "wbx");
    if (!out) {
        // Kept before fclose, which may change errno.
        int err = errno;
        std::fclose(in);
        if (err == EEXIST) return CopyResult::NameTaken;
        why = std::strerror(err);
        return CopyResult::Failed;
    }
    char buf[1 << 16];
    bool ok = true;
    for (size_t got; ok && (got = std::fread(buf, 1, sizeof buf, in)) > 0;)
        ok = std::fwrite(buf, 1, got, out) == got;
    if (std::ferror(in)) ok = false;
    // Read before the files are closed, for the same reason.
    if (!ok) why = std::strerror(errno);
    std::fclose(in);
    // Closing flushes the last buffered bytes, so a full disk may only show here; an earlier error
    // keeps its own message.
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) std::remove(to.c_str());
    return ok ? CopyResult::Done : CopyResult::Failed;
}

} // namespace ck
