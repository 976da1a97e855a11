#include "engine/render/TextureCache.h"

#include "engine/platform/AssetName.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/WorkerThreads.h"

#include <SDL.h>

#include <algorithm>

namespace ck {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() = default;

void TextureCache::setAssetRoot(const std::string& dir) {
    std::lock_guard lock(m_mutex);
    m_root = dir;
    m_insideRoot.clear();
}

std::string TextureCache::pathFor(const std::string& name, std::string& why) const {
    std::string root;
    {
        std::lock_guard lock(m_mutex);
        root = m_root;
    }
    // A whole path is the game's own code's choice (the photo in the writable folder); names
    // read from files never are: their readers refuse whole paths before asking here.
    if (!name.empty() && name.front() == '/') return name;
    why = assetNameProblem(name);
    if (!why.empty()) return {};
    if (root.empty()) return name;
    std::string path = root.back() == '/' ? root + name : root + '/' + name;
    {
        // Following the links costs a few system calls; a name is asked for every frame an
        // animation shows it, so each is followed once until the cache is emptied.
        std::lock_guard lock(m_mutex);
        if (m_insideRoot.count(path)) return path;
    }
    why = linksLeaveFolder(root, path);
    if (!why.empty()) return {};
    std::lock_guard lock(m_mutex);
    if (m_root == root) m_insideRoot.insert(path);
    return path;
}

std::string TextureCache::fullPath(const std::string& name) const {
    std::string why;
    return pathFor(name, why);
}

std::string TextureCache::refusal(const std::string& name) const {
    std::string why;
    pathFor(name, why);
    return why;
}

std::shared_ptr<Texture> TextureCache::get(const std::string& name) {
    std::string why;
    std::string path = pathFor(name, why);
    std::unique_lock lock(m_mutex);
    if (path.empty()) {
        if (m_refused.insert(name).second)
            logf(LogLevel::Error, "ASSETS", "[%s] refused: %s", clipForLog(name).c_str(),
                 why.c_str());
        static const auto refused = std::make_shared<Texture>();
        return refused;
    }
    for (;;) {
        // Keyed by full path so a changed asset root never serves a stale image.
        auto found = m_textures.find(path);
        if (found != m_textures.end()) {
            std::shared_ptr<Texture> texture = found->second;
            if (m_unannounced.erase(path)) {
                lock.unlock();
                Texture::logLoaded(path, texture->width(), texture->height());
            }
            return texture;
        }
        if (!m_loading.count(path)) break;
        // A preloader is decoding it: its pixels come sooner than a second decode's.
        m_loaded.wait(lock);
    }
    m_loading.insert(path);
    m_forgotten.erase(path);
    bool keepable = underRoot(path);
    lock.unlock();
    // A failed load is cached too (as the empty texture), so it is logged only once.
    auto texture = load(path, keepable, true);
    lock.lock();
    m_loading.erase(path);
    m_loaded.notify_all();
    return m_textures.emplace(path, texture).first->second;
}

// The slash belongs to the prefix, so root "/a/img" does not take in "/a/img2/x.png". With no
// root, relative paths count as inside.
bool TextureCache::underRoot(const std::string& path) const {
    if (m_root.empty()) return path.empty() || path.front() != '/';
    std::string prefix = m_root.back() == '/' ? m_root : m_root + '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}

// Runs without the mutex, as decoding is slow. Only pictures with pixels are kept, so a failed
// file is read again after the cache is emptied.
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
    m_unannounced.clear();
    m_insideRoot.clear();
}

void TextureCache::forget(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string path = fullPath(name);
        if (path.empty()) continue;
        std::lock_guard lock(m_mutex);
        m_textures.erase(path);
        m_unannounced.erase(path);
        m_forgotten.insert(path);
        m_decoded.drop(path);
    }
}

void TextureCache::preloadInBackground(std::vector<std::string> names) {
    stopPreload();
    uint64_t generation = ++m_generation;
    // The names are looked up where they are decoded: following a name's links costs system
    // calls, which a scene's worth of names makes a long frame's worth of.
    auto list = std::make_shared<const std::vector<std::string>>(std::move(names));
    auto next = std::make_shared<std::atomic<size_t>>(0);
    if constexpr (!kWorkerThreads) {
        // No decoding threads: the caller decodes one at a time where it has time (preloadOne).
        m_slices = {list, next, generation};
        return;
    }
    unsigned spare = std::max(1u, std::thread::hardware_concurrency()) - 1;
    unsigned threads = std::clamp<unsigned>(spare, 1, kPreloadThreads);
    threads = std::min<unsigned>(threads, unsigned(std::max<size_t>(list->size(), 1)));
    for (unsigned i = 0; i < threads; ++i)
        m_preloaders.emplace_back([this, generation, list, next] {
            preload(*list, *next, generation);
            // SDL keeps an error string per thread; this one is not SDL's, so free it here.
            SDL_TLSCleanup();
        });
}

bool TextureCache::claim(const std::string& name, std::string& path, bool& keepable) {
    {
        // Most names of a scene's list are loaded already; where the name would lead is enough
        // to tell, without following its links.
        std::lock_guard lock(m_mutex);
        if (!m_root.empty() && !name.empty() && name.front() != '/') {
            std::string likely = m_root.back() == '/' ? m_root + name : m_root + '/' + name;
            if (m_textures.count(likely) || m_forgotten.count(likely)) return false;
        }
    }
    path = fullPath(name);
    if (path.empty()) return false; // left for `get` to report
    std::lock_guard lock(m_mutex);
    if (m_textures.count(path) || m_forgotten.count(path) || !m_loading.insert(path).second)
        return false;
    keepable = underRoot(path); // and whether its pixels may be kept
    return true;
}

void TextureCache::keepPreloaded(const std::string& path, bool keepable,
                                 std::shared_ptr<Texture> texture, uint64_t generation) {
    std::lock_guard lock(m_mutex);
    if (m_forgotten.count(path)) {
        // Forgotten while it was decoding.
        m_decoded.drop(path);
    } else if (texture && m_generation == generation && m_textures.emplace(path, texture).second &&
               !keepable) {
        m_unannounced.insert(path);
    }
    m_loading.erase(path);
    m_loaded.notify_all();
}

void TextureCache::preload(const std::vector<std::string>& names, std::atomic<size_t>& next,
                           uint64_t generation) {
    for (size_t i = next++; i < names.size(); i = next++) {
        if (m_generation != generation) return;
        std::string path;
        bool keepable = false;
        if (!claim(names[i], path, keepable)) continue;
        keepPreloaded(path, keepable, load(path, keepable, false), generation);
    }
}

void TextureCache::waitForPreload() {
    for (std::thread& t : m_preloaders)
        if (t.joinable()) t.join();
    m_preloaders.clear();
}

void TextureCache::stopPreload() {
    // Raised before joining, so workers stop after their current picture instead of finishing the
    // list.
    ++m_generation;
    waitForPreload();
}

TextureCache::~TextureCache() {
    // Workers use the members through `this`, so they must end before those are destroyed.
    stopPreload();
}

bool TextureCache::preloadOne() {
    auto& [names, next, generation] = m_slices;
    if (!names || generation != m_generation) return false;
    while (*next < names->size()) {
        std::string path;
        bool keepable = false;
        if (!claim((*names)[(*next)++], path, keepable)) continue;
        keepPreloaded(path, keepable, load(path, keepable, false), generation);
        return true;
    }
    names.reset();
    return false;
}

size_t TextureCache::size() const {
    std::lock_guard lock(m_mutex);
    return m_textures.size();
}

} // namespace ck
