#pragma once
#include <string>

namespace ck {

/// An advisory lock on a data folder, held for a whole run: two games on one folder would
/// race on the settings file and the photo. The lock goes with the process, so a killed
/// game never leaves the folder locked.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result { Locked, InUse, Unusable };
    /// Takes the lock on `dir` without waiting; `why` says what went wrong otherwise.
    Result acquire(const std::string& dir, std::string& why);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace ck
