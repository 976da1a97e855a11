#pragma once
// Write failures on demand: a full disk made by injection, or a real one on a small tmpfs.
#include "engine/platform/AtomicFile.h"

#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace testsupport {

/// The temporary files of unfinished atomic writes in `dir`: a kill may leave one, a write
/// that ended (well or not) never does.
inline std::vector<std::string> leftoverTempFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos)
            out.push_back(e.path().string());
    return out;
}

/// While it lives, every atomic write fails at `step` as a full disk or a broken device
/// would ("write", "fsync", "close", "rename").
class FailingWrites {
public:
    FailingWrites(const char* step, int error) { ck::AtomicFile::failStepForTests(step, error); }
    ~FailingWrites() { ck::AtomicFile::failStepForTests("", 0); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
};

/// A tmpfs of `bytes` mounted on `dir` while it lives, when the test may mount one (root with
/// the right to mount); `mounted()` says whether it could.
class SmallDisk {
public:
    SmallDisk(const std::string& dir, size_t bytes) : m_dir(dir) {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        m_mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }

private:
    std::string m_dir;
    bool m_mounted = false;
};

} // namespace testsupport
