#pragma once
#include "engine/render/DecodedImages.h"
#include "engine/render/Texture.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ck {

/// Loads images by asset name from the assets folder (or by absolute path) and keeps them until
/// emptied, reading through the asset source. A missing or undecodable file is logged once and
/// cached as an empty texture. The asset root starts empty: names are taken as they are,
/// relative to the app's assets (inside the APK on Android). Safe from any thread.
///
/// Emptying drops the textures, not the decoded pixels of files under the asset root: those are
/// kept (by path, size and modification time, up to `kDecodedBytes`) and a later `get` makes a
/// fresh texture over them without decoding again. Files elsewhere (the photo in the writable
/// folder) are always read afresh.
class TextureCache {
public:
    /// The most decoded asset pixels kept across `removeAll`: all the game's images fit.
    static constexpr size_t kDecodedBytes = size_t(48) << 20;

    /// The cache the game uses.
    static TextureCache& instance();
    /// A separate cache (tools and tests); the game shares `instance()`.
    TextureCache();

    /// Where asset names are looked up; set it at start-up (`--assets`).
    void setAssetRoot(const std::string& dir);
    const std::string& assetRoot() const { return m_root; }
    /// The full path of an asset name ("next.png"), or empty when the name may not be read
    /// (see `refusal`). A whole path (the game's own code's, such as the photo's) is returned
    /// unchanged: names read from files (a particle file's texture, the manifest's keys) are
    /// refused by their readers when they are whole paths.
    std::string fullPath(const std::string& name) const;
    /// Why the asset name `name` may not be read, or empty when it may: a ".." part, a NUL, or
    /// links that lead out of the asset root.
    std::string refusal(const std::string& name) const;

    /// The texture of an asset name or whole path, loaded on first use; never null. A refused
    /// name gives the empty texture and one log line.
    std::shared_ptr<Texture> get(const std::string& name);
    /// Empty the cache: the next `get` makes a new texture (decoding again only what is not kept
    /// or has changed on disk).
    void removeAll();
    /// Lets go of these images' textures and decoded pixels, for pictures the game shows once
    /// (the splash's): sprites still showing them keep them until they go, and no later preload
    /// decodes them again; a later `get` loads them as new.
    void forget(const std::vector<std::string>& names);
    /// Decodes these images on worker threads (up to `kPreloadThreads`, in the given order) so
    /// scenes find them ready instead of decoding on the frame that builds them; a `get` of an
    /// image a worker is decoding waits for it rather than decoding it twice. Silent; a file
    /// that cannot be read is left for `get` to load and report. A newer call or `removeAll`
    /// makes the workers stop adding.
    void preloadInBackground(std::vector<std::string> names);
    /// The most preloading threads (fewer on a machine with fewer spare cores).
    static constexpr unsigned kPreloadThreads = 4;

    /// Where there are no worker threads: decodes the next picture `preloadInBackground` named
    /// on the calling thread; false when none is left. A frame calls it with time to spare.
    bool preloadOne();

    /// Blocks until the background preload (if any) has finished.
    void waitForPreload();
    ~TextureCache();
    /// How many names are cached, failed loads included.
    size_t size() const;

    /// Bytes of decoded pixels kept for reuse.
    size_t decodedBytes() const { return m_decoded.bytes(); }

private:
    void stopPreload();
    bool underRoot(const std::string& path) const; // with m_mutex held
    std::string pathFor(const std::string& name, std::string& why) const;
    std::shared_ptr<Texture> load(const std::string& path, bool keepable, bool logging);
    void preload(const std::vector<std::string>& names, std::atomic<size_t>& next,
                 uint64_t generation);
    /// Whether a preload should decode `name`: its path (and whether its pixels may be kept)
    /// when it is not loaded, loading or forgotten; then it counts as loading.
    bool claim(const std::string& name, std::string& path, bool& keepable);
    /// A preloaded picture becomes the cache's (unless a newer preload or a forget came first).
    void keepPreloaded(const std::string& path, bool keepable, std::shared_ptr<Texture> texture,
                       uint64_t generation);

    mutable std::mutex m_mutex;
    std::condition_variable m_loaded;
    std::unordered_set<std::string> m_loading; // paths being decoded now, with m_mutex held
    // Files outside the asset root a preloader decoded, not yet asked for: the first `get`
    // logs their loading as its own would have, so a trace does not depend on who was first.
    std::unordered_set<std::string> m_unannounced;
    std::unordered_set<std::string> m_refused;            // names already logged as refused
    std::unordered_set<std::string> m_forgotten;          // paths no preload decodes again
    mutable std::unordered_set<std::string> m_insideRoot; // paths whose links were followed, inside
    std::vector<std::thread> m_preloaders;
    // What preloadOne works through: the names, the next one, and their generation.
    struct Slices {
        std::shared_ptr<const std::vector<std::string>> names;
        std::shared_ptr<std::atomic<size_t>> next;
        uint64_t generation = 0;
    } m_slices;
    std::atomic<uint64_t> m_generation{0};
    std::string m_root;
    std::unordered_map<std::string, std::shared_ptr<Texture>> m_textures;
    DecodedImages m_decoded{kDecodedBytes};
};

} // namespace ck
