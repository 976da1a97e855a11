#include "engine/render/TextureCache.h"

namespace ck {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : m_root(CK_SOURCE_ASSETS_DIR) {}

void TextureCache::setAssetRoot(const std::string& dir) {
    std::lock_guard lock(m_mutex);
    m_root = dir;
}

std::string TextureCache::fullPath(const std::string& name) const {
    if (!name.empty() && name.front() == '/') return name;
    std::lock_guard lock(m_mutex);
    if (m_root.empty()) return name;
    if (m_root.back() == '/') return m_root + name;
    return m_root + '/' + name;
}

std::shared_ptr<Texture> TextureCache::get(const std::string& name) {
    std::string path = fullPath(name);
    std::lock_guard lock(m_mutex);
    // Keyed by full path so a changed asset root never serves a stale image.
    auto found = m_textures.find(path);
    if (found != m_textures.end()) return found->second;
    // A failed load is cached too (as the empty texture), so it is logged only once.
    auto texture = Texture::loadFile(path);
    m_textures.emplace(path, texture);
    return texture;
}

void TextureCache::removeAll() {
    std::lock_guard lock(m_mutex);
    m_textures.clear();
}

size_t TextureCache::size() const {
    std::lock_guard lock(m_mutex);
    return m_textures.size();
}

} // namespace ck
