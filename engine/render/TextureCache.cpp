#include "engine/render/TextureCache.h"

#include <SDL.h>

namespace ck {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() = default;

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
    ++m_generation;
    std::lock_guard lock(m_mutex);
    m_textures.clear();
}

void TextureCache::preloadInBackground(std::vector<std::string> names) {
    stopPreload();
    uint64_t generation = ++m_generation;
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(fullPath(name));
    m_preloader = std::thread([this, generation, paths = std::move(paths)] {
        for (const std::string& path : paths) {
            if (m_generation != generation) return;
            {
                std::lock_guard lock(m_mutex);
                if (m_textures.count(path)) continue;
            }
            auto texture = Texture::loadFileQuietly(path);
            if (!texture) continue;
            std::lock_guard lock(m_mutex);
            if (m_generation == generation) m_textures.emplace(path, std::move(texture));
        }
        // SDL keeps an error string per thread; this one is not SDL's, so free it here.
        SDL_TLSCleanup();
    });
}

void TextureCache::waitForPreload() {
    if (m_preloader.joinable()) m_preloader.join();
}

void TextureCache::stopPreload() {
    ++m_generation;
    if (m_preloader.joinable()) m_preloader.join();
}

TextureCache::~TextureCache() {
    stopPreload();
}

size_t TextureCache::size() const {
    std::lock_guard lock(m_mutex);
    return m_textures.size();
}

} // namespace ck
