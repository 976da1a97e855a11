#pragma once
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace ck {

/// Loads images by asset name from the assets folder (or by absolute path) and keeps them until
/// emptied. A missing or undecodable file is logged once and cached as an empty texture.
class TextureCache {
public:
    static TextureCache& instance();

    void setAssetRoot(const std::string& dir);
    const std::string& assetRoot() const { return m_root; }
    /// The full path of an asset name ("next.png"); absolute paths are returned unchanged.
    std::string fullPath(const std::string& name) const;

    std::shared_ptr<Texture> get(const std::string& name);
    /// Empty the cache: the next `get` reads the file afresh.
    void removeAll();
    size_t size() const { return m_textures.size(); }

private:
    std::string m_root;
    std::unordered_map<std::string, std::shared_ptr<Texture>> m_textures;
};

} // namespace ck
