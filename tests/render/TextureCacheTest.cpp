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
    cache.setAssetRoot(dir.path());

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
    cache.setAssetRoot(dir.path());
    LogCapture log;
    for (const char* name : {"gone.png", "broken.png"}) {
        auto a = cache.get(name), b = cache.get(name);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isEmpty());
        EXPECT_EQ(a, b);
        EXPECT_EQ(log.count("ASSETS", {name}), 1u) << name;
    }
}

TEST(TextureCache, EmptyingKeepsTheDecodedPixelsOfUnchangedAssets) {
    TempDir dir;
    ASSERT_TRUE(test::patternTexture(3, 2, 1)->savePng(dir.file("egg.png")));
    TextureCache cache;
    cache.setAssetRoot(dir.path());
    auto first = cache.get("egg.png");
    EXPECT_EQ(cache.decodedBytes(), 3u * 2 * 4);

    cache.removeAll();
    auto again = cache.get("egg.png");
    EXPECT_NE(again, first);
    EXPECT_EQ(again->sharedPixels(), first->sharedPixels()) << "decoded again";
    EXPECT_EQ(again->sourcePath(), first->sourcePath());

    // Rewritten on disk (another size, so another stamp whatever the clock's resolution): read
    // afresh.
    ASSERT_TRUE(test::patternTexture(4, 2, 2)->savePng(dir.file("egg.png")));
    cache.removeAll();
    auto changed = cache.get("egg.png");
    EXPECT_EQ(changed->width(), 4);
    EXPECT_NE(changed->sharedPixels(), first->sharedPixels());
}

TEST(TextureCache, FilesOutsideTheAssetRootAreAlwaysReadAfresh) {
    TempDir assets, elsewhere;
    std::string photo = elsewhere.file("photo.png");
    ASSERT_TRUE(test::patternTexture(3, 2)->savePng(photo));
    TextureCache cache;
    cache.setAssetRoot(assets.path());
    auto first = cache.get(photo);
    cache.removeAll();
    auto again = cache.get(photo);
    EXPECT_NE(again->sharedPixels(), first->sharedPixels());
    EXPECT_EQ(cache.decodedBytes(), 0u);
}

// A picture shown once (the splash's) is let go: its texture lives while a sprite holds it, no
// preload decodes it again, and only asking for it again loads it.
TEST(TextureCache, ForgottenPicturesGoWithTheirLastSpriteAndAreNotPreloadedAgain) {
    TempDir dir;
    ASSERT_TRUE(test::patternTexture(3, 2, 1)->savePng(dir.file("splash.png")));
    ASSERT_TRUE(test::patternTexture(5, 2, 2)->savePng(dir.file("egg.png")));
    TextureCache cache;
    cache.setAssetRoot(dir.path());
    std::shared_ptr<Texture> shown = cache.get("splash.png");
    cache.get("egg.png");
    std::weak_ptr<const std::vector<uint32_t>> pixels = shown->sharedPixels();

    cache.forget({"splash.png", "never-there.png", "../outside.png"});
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.decodedBytes(), 5u * 2 * 4) << "the egg's pixels stay";
    EXPECT_FALSE(pixels.expired()) << "the sprite still shows it";
    shown.reset();
    EXPECT_TRUE(pixels.expired());

    cache.removeAll();
    cache.preloadInBackground({"splash.png", "egg.png"});
    cache.waitForPreload();
    EXPECT_EQ(cache.size(), 1u) << "only the egg preloaded";
    EXPECT_EQ(cache.get("splash.png")->width(), 3) << "asked for, it loads";
    cache.removeAll();
    cache.preloadInBackground({"splash.png"});
    cache.waitForPreload();
    EXPECT_EQ(cache.size(), 1u) << "and is preloaded again once asked for";
}

// Scenes ask for pictures while the preloading threads decode the same ones: each name gives
// one texture of the right picture, and a preloaded file outside the assets folder (the photo)
// logs its loading once, as if the scene had decoded it.
TEST(TextureCache, ScenesAndPreloadersAskingForTheSamePicturesShareOneTexture) {
    TempDir dir, elsewhere;
    const std::string photo = elsewhere.file("photo.png");
    ASSERT_TRUE(test::patternTexture(50, 20)->savePng(photo));
    std::vector<std::string> names = {photo}; // preloaded first, asked for last
    for (int i = 0; i < 24; ++i) {
        names.push_back("p" + std::to_string(i) + ".png");
        ASSERT_TRUE(test::patternTexture(40 + i, 30, unsigned(i))->savePng(dir.file(names.back())));
    }
    for (int round = 0; round < 3; ++round) {
        TextureCache cache;
        cache.setAssetRoot(dir.path());
        LogCapture log;
        cache.preloadInBackground(names);
        std::vector<std::shared_ptr<Texture>> got;
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            got.push_back(cache.get(*it));
        cache.waitForPreload();
        EXPECT_EQ(cache.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const size_t k = names.size() - 1 - i; // asked for last to first
            EXPECT_EQ(cache.get(names[k]), got[i]) << names[k];
            EXPECT_EQ(got[i]->width(), names[k] == photo ? 50 : 40 + int(k) - 1) << names[k];
        }
        EXPECT_EQ(log.count("ASSETS", {"[" + photo + "] loaded"}), 1u);
    }
}

TEST(DecodedImages, KeepsTheMostRecentlyUsedWithinTheLimit) {
    TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        files.push_back(dir.file(name));
        ASSERT_TRUE(test::patternTexture(2, 2)->savePng(files.back()));
    }
    auto image = [] {
        return DecodedImages::Image{2, 2, std::make_shared<std::vector<uint32_t>>(4, 1u)};
    };
    DecodedImages kept(2 * 16); // room for two 2 x 2 images
    kept.keep(files[0], image());
    kept.keep(files[1], image());
    EXPECT_TRUE(kept.find(files[0]).pixels); // a is now the most recent
    kept.keep(files[2], image());
    EXPECT_EQ(kept.bytes(), 32u);
    EXPECT_TRUE(kept.find(files[0]).pixels);
    EXPECT_FALSE(kept.find(files[1]).pixels) << "the least recently used goes";
    EXPECT_TRUE(kept.find(files[2]).pixels);

    // Too large alone, or a file that is gone: nothing kept.
    kept.keep(files[1], DecodedImages::Image{3, 3, std::make_shared<std::vector<uint32_t>>(9)});
    EXPECT_FALSE(kept.find(files[1]).pixels);
    std::filesystem::remove(files[2]);
    EXPECT_FALSE(kept.find(files[2]).pixels);
    EXPECT_EQ(kept.bytes(), 16u);
}

} // namespace
} // namespace ck
