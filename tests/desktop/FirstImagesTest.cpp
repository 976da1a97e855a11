// The window decodes the game's first images while it connects to the display: from the
// assets folder the boot then uses, so the first scene finds them decoded.
#include "DesktopTestSupport.h"
#include "desktop/Boot.h"
#include "engine/core/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace ck {
namespace {

namespace fs = std::filesystem;

TEST(FirstImages, TheAssetsFolderIsTheOneTheBootUses) {
    const std::string source = CK_SOURCE_ASSETS_DIR;
    const std::vector<std::string> folders = {
        "",
        source,
        source + "/",
        source + "/../assets/./",
        fs::relative(source, fs::current_path()).string(),
    };
    for (const std::string& folder : folders) {
        test::TempDir data;
        BootConfig config;
        config.dataDir = data.path();
        config.assetsDir = folder;
        Boot boot;
        BootResult started = boot.start(config);
        ASSERT_TRUE(started.ok()) << folder << ": " << started.error;
        EXPECT_EQ(Boot::assetsFolder(config), boot.assetsDir()) << folder;
        boot.shutdown();
    }
}

TEST(FirstImages, TheFirstSceneFindsThemDecoded) {
    TextureCache& cache = TextureCache::instance();
    cache.removeAll();
    BootConfig config;
    config.assetsDir = CK_SOURCE_ASSETS_DIR;
    Boot::decodeFirstImages(config);
    cache.waitForPreload();
    const std::vector<std::string> first = gameFirstImages();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(cache.size(), first.size());

    // A picture the cache had to decode when asked is logged as loaded; these are not.
    std::mutex mutex;
    std::vector<std::string> loaded;
    setLogSink([&](LogLevel, const std::string& tag, const std::string& text) {
        std::lock_guard lock(mutex);
        if (tag == "ASSETS") loaded.push_back(text);
    });
    cache.setAssetRoot(Boot::assetsFolder(config));
    for (const std::string& name : first) {
        auto texture = cache.get(name);
        ASSERT_TRUE(texture);
        EXPECT_FALSE(texture->isEmpty()) << name;
    }
    setLogSink({});
    EXPECT_EQ(loaded, std::vector<std::string>{});
    cache.removeAll();
}

} // namespace
} // namespace ck
