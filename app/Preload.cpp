#include "app/Preload.h"

#include "engine/platform/AssetName.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/InputFile.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/render/TextureCache.h"

#include <nlohmann/json.hpp>

using namespace ck;

void preloadGameImages(const std::vector<std::string>& first) {
    TextureCache& cache = TextureCache::instance();
    const std::string path = cache.fullPath("manifest.json");
    // Only a regular file, and only up to the cap of its kind, is read.
    RegularFileRead file = AssetSource::instance().read(path, inputFileCap(InputKind::Manifest));
    nlohmann::json manifest =
        file.ok() ? nlohmann::json::parse(file.bytes, nullptr, false) : nlohmann::json();
    if (!manifest.is_object()) {
        // Scenes still load what they use, only on their first frame.
        std::string why =
            file.ok() ? "not a JSON object" : inputFileRefusal(path, InputKind::Manifest, file);
        logf(LogLevel::Warning, "ASSETS", "[manifest.json] unreadable (%s): no images preloaded",
             why.c_str());
        return;
    }
    std::vector<std::string> names = first;
    int refused = 0;
    std::string firstRefused;
    for (auto& [name, size] : manifest.items()) {
        // A key names a picture inside the assets folder, never a path of its own choosing.
        if (!assetNameProblem(name).empty()) {
            if (refused++ == 0) firstRefused = name;
            continue;
        }
        names.push_back(name);
    }
    if (refused)
        logf(LogLevel::Error, "ASSETS",
             "[manifest.json] %d names refused (the first, '%s': %s); the rest preloaded", refused,
             clipForLog(firstRefused).c_str(), assetNameProblem(firstRefused).c_str());
    cache.preloadInBackground(std::move(names));
}
