#pragma once
#include "engine/platform/AssetSource.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ck {

/// Decoded image pixels kept by file: the path with the file's size and modification time (as
/// the asset source tells them), so a changed file is decoded again. The least recently used go
/// once the pixels kept exceed the byte limit; pixels still used by a texture stay alive with it.
/// Safe from any thread.
class DecodedImages {
public:
    struct Image {
        int width = 0, height = 0;
        std::shared_ptr<std::vector<uint32_t>> pixels;
    };

    explicit DecodedImages(size_t byteLimit) : m_limit(byteLimit) {}

    /// The pixels kept for `path` if the file is still the one they were decoded from.
    Image find(const std::string& path);
    /// Keeps the pixels decoded from `path` as it is on disk now (nothing when it cannot be
    /// read, or the image alone exceeds the limit).
    void keep(const std::string& path, Image image);
    /// Lets go of the pixels kept for `path` (a texture still using them keeps them alive).
    void drop(const std::string& path);
    void clear();
    size_t bytes() const;
    size_t limit() const { return m_limit; }

private:
    using Stamp = AssetStamp;
    struct Entry {
        std::string path;
        Stamp stamp;
        Image image;
        size_t bytes = 0;
    };
    static bool stampOf(const std::string& path, Stamp& stamp);

    const size_t m_limit;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_byPath;
    size_t m_bytes = 0;
};

} // namespace ck
