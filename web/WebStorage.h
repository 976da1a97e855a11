#pragma once
#include <string>

namespace ck::web {

/// The data folder (settings, the photo) is a memory file system kept in IndexedDB: the page
/// loads it before the game starts, and after a frame in which a file of it changed (every
/// write there is a whole file, renamed into place) it is written back. A second tab of the
/// game does not get the data lock (navigator.locks): it plays, but keeps its changes in
/// memory, so two tabs never write over each other's files.
class StorageWatch {
public:
    explicit StorageWatch(std::string folder) : m_folder(std::move(folder)) {}
    /// Looks at the folder; asks the page to store it when something changed since the last
    /// look. Cheap enough for every frame: a handful of files, no reading.
    void afterFrame();

private:
    std::string signature() const;
    std::string m_folder;
    std::string m_last;
    bool m_first = true;
};

} // namespace ck::web
