/*
 * Exercises a texture of premultiplied ARGB pixels: reading colours, tinting, the opacity test,
 * and saving and loading PNG files. The colours go in through premul and come back through
 * colorAt, which undoes the multiplication, so comparisons after a tint or a file round trip allow
 * for rounding. Bad sizes and unusable files must still give a usable object and one log line; a
 * LogCapture has to exist before the call whose lines it counts.
 */
#include "RenderTestSupport.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace ck {
namespace {

using test::LogCapture;
using test::premul;
using test::TempDir;

TEST(Texture, ColorAtUnpremultiplies) {
    // With alpha 128, red 255 is stored as 128 (0x80) and green 128 as 64 (0x40). Reading back, 64
    // * 255 / 128 is 127.5, which must round up to 128.
    Texture t(2, 1, {premul(255, 128, 0, 128), 0x00000000});
    EXPECT_EQ(t.pixel(0, 0), 0x80804000u);
    EXPECT_EQ(t.colorAt(0, 0), (Color4B{255, 128, 0, 128}));
    EXPECT_EQ(t.colorAt(1, 0), (Color4B{0, 0, 0, 0}));
    EXPECT_EQ(t.colorAt(5, 0), (Color4B{0, 0, 0, 0})) << "outside reads transparent";
}

TEST(Texture, BadSizesGiveALogLineAndNoCrash) {
    LogCapture log;
    Texture negative(-3, 4);
    EXPECT_TRUE(negative.isEmpty());
    // A 3 x 2 texture needs six pixels and gets five. The size is kept, but the given pixels are
    // dropped, so even the last one reads as transparent.
    Texture wrongCount(3, 2, std::vector<uint32_t>(5, 0xffffffffu));
    EXPECT_EQ(wrongCount.width(), 3);
    EXPECT_EQ(wrongCount.pixel(2, 1), 0u) << "a mismatched pixel vector is not trusted";
    EXPECT_EQ(log.count("RENDER", {"-3 x 4"}), 1u);
    EXPECT_EQ(log.count("RENDER", {"3 x 2", "5 pixels"}), 1u);
}

TEST(Texture, TintMultipliesColourKeepsAlphaAndIsCached) {
    auto t = std::make_shared<Texture>(
        2, 1, std::vector<uint32_t>{premul(200, 100, 50, 128), premul(255, 255, 255, 255)});
    auto tinted = t->tinted({128, 255, 0});
    for (int x = 0; x < 2; ++x) {
        Color4B before = t->colorAt(x, 0), after = tinted->colorAt(x, 0);
        EXPECT_EQ(after.a, before.a);
        // Red 200 tinted by 128 is about 100.4. The tolerance of 2 covers the rounding in
        // premultiplying, tinting and dividing by alpha again.
        EXPECT_NEAR(after.r, before.r * 128 / 255, 2);
        EXPECT_NEAR(after.g, before.g, 2);
        EXPECT_EQ(after.b, 0);
    }
    EXPECT_EQ(t->pixel(0, 0), premul(200, 100, 50, 128)) << "the source is untouched";
    // Compares pointers: the same tint must return the same object, while a tint that differs by
    // one in blue must not.
    EXPECT_EQ(t->tinted({128, 255, 0}), tinted);
    EXPECT_NE(t->tinted({128, 255, 1}), tinted);
}

TEST(Texture, OpacityFollowsTheChangesMarked) {
    std::vector<uint32_t> px(3000, 0xff102030u); // past one run of the scan
    auto t = std::make_shared<Texture>(60, 50, px);
    EXPECT_TRUE(t->isOpaque());
    // Writing through pixels() does not tell the texture anything, so markChanged must follow or
    // the earlier answer could still be given. The last pixel with alpha 254 is the hardest case:
    // the scan has to reach the end and accept nothing below 255.
    t->pixels()[2999] = 0xfe102030u;
    t->markChanged();
    EXPECT_FALSE(t->isOpaque());
    t->pixels()[2999] = 0xff000000u;
    t->markChanged();
    EXPECT_TRUE(t->isOpaque());
    // A texture without pixels is not opaque, although it holds no transparent pixel either.
    EXPECT_FALSE(Texture().isOpaque());
    EXPECT_FALSE(Texture(4, 4).isOpaque()); // transparent
}

TEST(Texture, TintCacheIsSharedAcrossThreads) {
    auto t = test::patternTexture(16, 16);
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::shared_ptr<Texture>> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = t->tinted({10, 20, 30}); });
    // The results may be read only after every thread has been joined.
    for (auto& th : threads)
        th.join();
    for (auto& g : got)
        EXPECT_EQ(g, got[0]);
}

TEST(Texture, PngRoundTripKeepsUnpremultipliedPixels) {
    TempDir dir;
    const uint8_t alphas[] = {0, 1, 17, 64, 128, 200, 254, 255};
    std::vector<uint32_t> px;
    // The cast wraps the red value on purpose of the type: for y = 4 and alpha 255, 37 * 4 + 255 =
    // 403 is stored as 147.
    for (int y = 0; y < 5; ++y)
        for (uint8_t a : alphas)
            px.push_back(premul(uint8_t(37 * y + a), uint8_t(255 - a), uint8_t(y * 60), a));
    Texture original(8, 5, px);
    std::string path = dir.file("round trip.png");
    ASSERT_TRUE(original.savePng(path));

    auto loaded = Texture::loadFile(path);
    ASSERT_EQ(loaded->width(), 8);
    ASSERT_EQ(loaded->height(), 5);
    EXPECT_EQ(loaded->sourcePath(), path);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            // The reference is what the original texture reads back, not the values given to
            // premul, because premultiplying at a low alpha has already lost precision.
            Color4B a = original.colorAt(x, y), b = loaded->colorAt(x, y);
            EXPECT_EQ(a.a, b.a) << x << "," << y;
            EXPECT_NEAR(a.r, b.r, 1) << x << "," << y;
            EXPECT_NEAR(a.g, b.g, 1) << x << "," << y;
            EXPECT_NEAR(a.b, b.b, 1) << x << "," << y;
        }
}

TEST(Texture, UnloadableFilesGiveAnEmptyTextureAndALogLine) {
    TempDir dir;
    std::string garbage = dir.file("garbage.png");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadFile reads it.
    std::ofstream(garbage) << "this is not an image at all";
    struct Case {
        std::string path;
        std::string words;
    } cases[] = {{dir.file("nowhere.png"), "missing"},
                 {garbage, "cannot be decoded"},
                 {dir.path(), "cannot be decoded"}};
    for (const Case& c : cases) {
        // A new capture for each case, so the count of one covers this load alone.
        LogCapture log;
        auto t = Texture::loadFile(c.path);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->isEmpty()) << c.path;
        EXPECT_EQ(log.count("ASSETS", {"[" + c.path + "]", c.words}), 1u) << c.path;
    }
}

TEST(Texture, SavePngFailuresAreLogged) {
    TempDir dir;
    LogCapture log;
    Texture t(2, 2);
    // The folders in this path do not exist, and savePng is expected to fail rather than create
    // them.
    std::string badPath = dir.file("no/such/dir/out.png");
    EXPECT_FALSE(t.savePng(badPath));
    EXPECT_EQ(log.count("RENDER", {badPath}), 1u);
    // Here the folder is writable; the save fails because there are no pixels to write.
    EXPECT_FALSE(Texture().savePng(dir.file("empty.png")));
    EXPECT_EQ(log.count("RENDER", {"empty"}), 1u);
}

} // namespace
} // namespace ck
