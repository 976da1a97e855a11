/*
 * Reads the manifest's keys as image names and hands them, behind the caller's own list, to the
 * texture cache's background loader.
 */
#include "app/Preload.h"

#include "engine/platform/AssetSource.h"
#include "engine/platform/Log.h"
#include "engine/render/TextureCache.h"

#include <nlohmann/json.hpp>

using namespace ck;

void preloadGameImages(const std::vector<std::string>& first) {
    TextureCache& cache = TextureCache::instance();
    std::optional<std::string> text =
        AssetSource::instance().readAll(cache.fullPath("manifest.json"));
    // With exceptions off, bad JSON yields a discarded value and a missing file yields null;
    // neither is an object, so both end in the warning.
    nlohmann::json manifest =
        text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!manifest.is_object()) {
        // Scenes still load what they use, only on their first frame.
        logMessage(LogLevel::Warning, "ASSETS", "[manifest.json] unreadable: no images preloaded");
        return;
    }
    std::vector<std::string> names = first;
    for (auto& [name, size] : manifest.items())
        names.push_back(name);
    cache.preloadInBackground(std::move(names));
}
