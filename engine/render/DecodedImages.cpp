/*
 * Keeps decoded pixels in a list ordered by recency, with a map from path to list position and a
 * running byte total. A lookup compares the file's present stamp with the stored one; a store
 * evicts from the tail. One mutex guards list, map and total, which must change together, while
 * stamps are read before it is taken.
 */
#include "engine/render/DecodedImages.h"

#include "engine/platform/AssetSource.h"

#include <optional>

namespace ck {

bool DecodedImages::stampOf(const std::string& path, Stamp& stamp) {
    std::optional<AssetStamp> now = AssetSource::instance().stamp(path);
    if (now) stamp = *now;
    return now.has_value();
}

DecodedImages::Image DecodedImages::find(const std::string& path) {
    Stamp now;
    bool readable = stampOf(path, now);
    std::lock_guard lock(m_mutex);
    auto found = m_byPath.find(path);
    if (found == m_byPath.end()) return {};
    auto entry = found->second;
    // A file that can no longer be stamped loses its entry, just like a changed one.
    if (!readable || !(entry->stamp == now)) {
        m_bytes -= entry->bytes;
        m_entries.erase(entry);
        m_byPath.erase(found);
        return {};
    }
    // Splicing relinks the node without invalidating iterators, so the one in m_byPath still
    // holds.
    m_entries.splice(m_entries.begin(), m_entries, entry);
    return entry->image;
}

void DecodedImages::keep(const std::string& path, Image image) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return;
    size_t bytes = image.pixels->size() * sizeof(uint32_t);
    Stamp stamp;
    if (bytes > m_limit || !stampOf(path, stamp)) return;
    std::lock_guard lock(m_mutex);
    if (auto found = m_byPath.find(path); found != m_byPath.end()) {
        m_bytes -= found->second->bytes;
        m_entries.erase(found->second);
        m_byPath.erase(found);
    }
    m_entries.push_front({path, stamp, std::move(image), bytes});
    m_byPath[path] = m_entries.begin();
    m_bytes += bytes;
    // The new entry alone fits the limit, so the loop stops before reaching it: with limit 100,
    // adding 50 to 60 evicts the 60.
    while (m_bytes > m_limit) {
        Entry& last = m_entries.back();
        m_bytes -= last.bytes;
        // Must precede pop_back, which destroys the path used as key.
        m_byPath.erase(last.path);
        m_entries.pop_back();
    }
}

void DecodedImages::drop(const std::string& path) {
    std::lock_guard lock(m_mutex);
    auto found = m_byPath.find(path);
    if (found == m_byPath.end()) return;
    m_bytes -= found->second->bytes;
    m_entries.erase(found->second);
    m_byPath.erase(found);
}

void DecodedImages::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_byPath.clear();
    m_bytes = 0;
}

size_t DecodedImages::bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

} // namespace ck
