#include "RenderTestSupport.h"

#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ck {
namespace {

using test::LogCapture;
using test::TempDir;

TEST(TextureCache, StartsWithNoRootSoNamesStayTheAppsOwn) {
    // No folder of the build machine: on Android a bare name is read from the APK's assets.
    TextureCache cache;
    EXPECT_EQ(cache.assetRoot(), "");
    EXPECT_EQ(cache.fullPath("ui/next.png"), "ui/next.png");
}

TEST(TextureCache, FullPathJoinsRelativeNamesOnly) {
    TextureCache cache;
    cache.setAssetRoot("/data/assets");
    EXPECT_EQ(cache.fullPath("next.png"), "/data/assets/next.png");
    EXPECT_EQ(cache.fullPath("/elsewhere/next.png"), "/elsewhere/next.png");
    cache.setAssetRoot("/data/assets/");
    EXPECT_EQ(cache.fullPath("ui/next.png"), "/data/assets/ui/next.png");
}

TEST(TextureCache, SameObjectUntilEmptied) {
    TempDir dir;
    ASSERT_TRUE(test::patternTexture(3, 2)->savePng(dir.file("egg.png")));
    TextureCache cache;
    cache.setAssetRoot(dir.path().string());

    auto first = cache.get("egg.png");
    EXPECT_EQ(first->width(), 3);
    EXPECT_EQ(cache.get("egg.png"), first);
    EXPECT_EQ(cache.get(dir.file("egg.png")), first) << "absolute path of the same file";
    EXPECT_EQ(cache.size(), 1u);

    cache.removeAll();
    EXPECT_EQ(cache.size(), 0u);
    auto fresh = cache.get("egg.png");
    EXPECT_NE(fresh, first);
    EXPECT_EQ(fresh->width(), 3);
}

TEST(TextureCache, AFailedLoadIsCachedEmptyAndLoggedOnce) {
    TempDir dir;
    std::ofstream(dir.file("broken.png")) << "garbage";
    TextureCache cache;
    cache.setAssetRoot(dir.path().string());
    LogCapture log;
    for (const char* name : {"gone.png", "broken.png"}) {
        auto a = cache.get(name), b = cache.get(name);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEmpty());
        EXPECT_EQ(a, b);
        EXPECT_EQ(log.count("ASSETS", {name}), 1u) << name;
    }
}

} // namespace
} // namespace ck
