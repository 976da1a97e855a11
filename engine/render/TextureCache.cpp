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
    auto texture = load(path, underRoot(path), true);
    m_textures.emplace(path, texture);
    return texture;
}

bool TextureCache::underRoot(const std::string& path) const {
    if (m_root.empty()) return path.empty() || path.front() != '/';
    std::string prefix = m_root.back() == '/' ? m_root : m_root + '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}

std::shared_ptr<Texture> TextureCache::load(const std::string& path, bool keepable, bool logging) {
    if (keepable) {
        DecodedImages::Image kept = m_decoded.find(path);
        if (kept.pixels)
            return std::make_shared<Texture>(kept.width, kept.height, kept.pixels, path);
    }
    auto texture = logging ? Texture::loadFile(path) : Texture::loadFileQuietly(path);
    if (keepable && texture && !texture->isEmpty())
        m_decoded.keep(path, {texture->width(), texture->height(), texture->sharedPixels()});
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
    std::vector<std::pair<std::string, bool>> paths; // and whether its pixels may be kept
    for (const std::string& name : names) {
        std::string path = fullPath(name);
        std::lock_guard lock(m_mutex);
        bool keepable = underRoot(path);
        paths.emplace_back(std::move(path), keepable);
    }
    m_preloader = std::thread([this, generation, paths = std::move(paths)] {
        for (const auto& [path, keepable] : paths) {
            if (m_generation != generation) return;
            {
                std::lock_guard lock(m_mutex);
                if (m_textures.count(path)) continue;
            }
            auto texture = load(path, keepable, false);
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
