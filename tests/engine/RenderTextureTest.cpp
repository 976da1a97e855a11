/*
 * Checks that drawing nodes off screen, saving the result and capturing the screen keep the exact
 * pixels. The tests draw a 4 × 3 image of known colours, then read the texture or load the written
 * file back and compare. Nodes are placed with y going up while texture rows count from the top,
 * so the expected rows are worked out as height minus the image's top edge. Background saves and
 * captures report through a callback on the main thread, so a test must run the queue or step
 * frames before it looks at the result.
 */
#include "EngineTestSupport.h"

#include "engine/core/RenderTexture.h"
#include "engine/platform/Platform.h"

#include <filesystem>
#include <thread>

namespace ck {
namespace {

using test::EngineTest;
using test::makeStage;
using test::TempDir;

constexpr Color4B kClear{0, 0, 0, 0};

// 4 × 3, every pixel different; the bottom-right one half transparent.
std::vector<Color4B> knownColours() {
    // Rows run from the top, so pixel (u, v) is at index v · 4 + u.
    return {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},     {255, 255, 0, 255},
            {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}, {10, 20, 30, 255},
            {40, 50, 60, 255},  {70, 80, 90, 255},  {1, 2, 3, 255},       {255, 0, 0, 128}};
}

// Installs a recording platform writing into a temp folder for the test's lifetime.
class WritableDirTest : public EngineTest {
protected:
    // The base fixture is set up first and torn down last, so the platform is installed and
    // removed while the engine fixture still stands.
    void SetUp() override {
        EngineTest::SetUp();
        Platform::setInstance(std::make_unique<RecordingPlatform>(dir.path()));
    }
    void TearDown() override {
        // Let any capture still being written finish before its folder goes.
        MainThreadQueue::instance().waitForBackgroundJobs(10);
        // Runs completions that are still queued, so they are not left in the shared queue for the
        // next test.
        MainThreadQueue::instance().runPending();
        Platform::setInstance(nullptr);
        EngineTest::TearDown();
    }
    // A member is destroyed only after TearDown has returned, so the folder is still there during
    // the wait for background jobs.
    TempDir dir;
};

// Expects exactly the known 4 × 3 image with its top-left pixel at (left, top), and
// transparency everywhere else.
void expectKnownImageAt(const Texture& t, int left, int top) {
    const auto colours = knownColours();
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            int u = x - left, v = y - top;
            bool inside = u >= 0 && v >= 0 && u < 4 && v < 3;
            // Texture pixels hold premultiplied colour, so the half-transparent red has to be
            // premultiplied before it is compared.
            uint32_t want = inside ? test::premul(colours[size_t(v) * 4 + u]) : 0u;
            // A failed ASSERT leaves only this helper, at the first wrong pixel; the calling test
            // goes on.
            ASSERT_EQ(t.pixel(x, y), want) << "at " << x << "," << y;
        }
}

TEST_F(WritableDirTest, ASpriteIsDrawnWithItsExactPixelsWhereItStands) {
    auto stage = makeStage();
    auto* holder = stage.layer->addChild(Node::create());
    holder->setPosition(2, 1); // ancestors' transforms apply
    Sprite* sprite =
        holder->addChild(Sprite::createWithTexture(test::textureOf(4, 3, knownColours())));
    // Centre anchor: the image's lower-left corner lands on (2 + 4, 1 + 3) = (6, 4).
    sprite->setPosition(6, 4.5f);
    // If the hidden child were drawn, its grey would cover known pixels and the exact comparison
    // would fail.
    Sprite* hidden =
        sprite->addChild(Sprite::createWithTexture(test::solidTexture(2, 2, {9, 9, 9, 255})));
    hidden->setVisible(false);

    RenderTexture rt(16, 12);
    rt.clear(kClear);
    rt.draw(*holder);
    // Target rows run top-down: the image's top row is at 12 − (4 + 3) = 5.
    expectKnownImageAt(rt.texture(), 6, 5);
}

TEST_F(WritableDirTest, ClearFillsWithTheColourAndAnInvisibleNodeDrawsNothing) {
    Sprite sprite;
    sprite.setTexture(test::solidTexture(4, 4, {255, 255, 255, 255}));
    sprite.setPosition(8, 8);
    sprite.setVisible(false);
    RenderTexture rt(16, 16);
    rt.clear({0, 0, 255, 255});
    rt.draw(sprite);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(rt.texture().colorAt(x, y), (Color4B{0, 0, 255, 255}));
}

TEST_F(WritableDirTest, SaveToFileWritesAPngWithAlphaThatLoadsBackTheSame) {
    Sprite sprite;
    sprite.setTexture(test::textureOf(4, 3, knownColours()));
    sprite.setAnchorPoint({0, 0});
    sprite.setPosition(3, 2);
    RenderTexture rt(10, 8);
    rt.clear(kClear);
    rt.draw(sprite);
    ASSERT_TRUE(rt.saveToFile("photo.png"));
    EXPECT_EQ(rt.path(), dir.file("photo.png"));
    auto loaded = Texture::loadFile(rt.path());
    ASSERT_EQ(loaded->width(), 10);
    ASSERT_EQ(loaded->height(), 8);
    // The image stands at y 2 and is 3 high, so its top row is row 8 − 2 − 3 = 3 from the top.
    expectKnownImageAt(*loaded, 3, 8 - 2 - 3);
}

TEST_F(WritableDirTest, SaveInBackgroundWritesThePixelsOfTheCallNotOfLaterDrawing) {
    Sprite sprite;
    sprite.setTexture(test::textureOf(4, 3, knownColours()));
    sprite.setAnchorPoint({0, 0});
    sprite.setPosition(3, 2);
    RenderTexture rt(10, 8);
    rt.clear(kClear);
    rt.draw(sprite);
    int calls = 0;
    bool ok = false;
    rt.saveToFileInBackground("photo.png", [&](bool success, const std::string& path) {
        ++calls;
        ok = success;
        EXPECT_EQ(path, dir.file("photo.png"));
    });
    // Drawn again at once, while the worker may still be reading.
    rt.clear({0, 0, 255, 255});
    rt.draw(sprite);
    // Shows that the redraw really reached the texture. Blue in the file would then mean that the
    // worker read the live pixels instead of those of the call, and the check for a transparent
    // surround below would fail.
    EXPECT_EQ(rt.texture().colorAt(0, 0), (Color4B{0, 0, 255, 255}));

    ASSERT_TRUE(MainThreadQueue::instance().waitForBackgroundJobs(10));
    EXPECT_EQ(calls, 0) << "the completion runs on the main thread, in a frame";
    // Only this runs the completion; the finished job had merely queued it.
    MainThreadQueue::instance().runPending();
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    auto loaded = Texture::loadFile(dir.file("photo.png"));
    ASSERT_EQ(loaded->width(), 10);
    expectKnownImageAt(*loaded, 3, 8 - 2 - 3);
}

TEST_F(WritableDirTest, SaveToFileFailsCleanlyWhenTheFolderIsGone) {
    // The failure has to show up twice, in the return value and as a logged error that names the
    // path.
    test::LogLines logs;
    RenderTexture rt(2, 2);
    rt.clear(kClear);
    EXPECT_FALSE(rt.saveToFile("missing/sub/folder.png"));
    EXPECT_GE(logs.errorsMentioning("missing/sub/folder.png"), 1);
}

TEST_F(WritableDirTest, CaptureScreenCallsBackOnTheMainThreadWithTheFullPath) {
    auto stage = makeStage();
    Sprite* sprite =
        stage.layer->addChild(Sprite::createWithTexture(test::textureOf(4, 3, knownColours())));
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(100, 200);
    run(stage);
    frames(1);

    int calls = 0;
    bool ok = false;
    std::string path;
    std::thread::id calledOn;
    director().captureScreen(
        [&](bool success, const std::string& full) {
            ++calls;
            ok = success;
            path = full;
            calledOn = std::this_thread::get_id();
        },
        "shot.png");
    ASSERT_TRUE(stepUntilDelivered([&] { return calls > 0; }));
    // Extra frames give a second delivery the chance to show up before the count is checked.
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(path, dir.file("shot.png"));
    ASSERT_TRUE(std::filesystem::exists(path));
    auto shot = Texture::loadFile(path);
    ASSERT_EQ(shot->width(), 1136);
    ASSERT_EQ(shot->height(), 640);
    // The opaque pixels of the image, on the black screen.
    const auto colours = knownColours();
    // The half-transparent corner is skipped because it blends with the black behind it and does
    // not keep its own colour.
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 4; ++u)
            if (colours[size_t(v) * 4 + u].a == 255) {
                // The image covers y 200 to 203 from the bottom, so its top row is row 640 − 203 =
                // 437 of the file.
                EXPECT_EQ(shot->colorAt(100 + u, 640 - 203 + v), colours[size_t(v) * 4 + u])
                    << u << "," << v;
            }
    EXPECT_EQ(shot->colorAt(0, 0), (Color4B{0, 0, 0, 255}));
}

TEST_F(WritableDirTest, CaptureScreenReportsFailureWhenTheFileCannotBeWritten) {
    test::LogLines logs;
    auto stage = makeStage();
    run(stage);
    frames(1);
    int calls = 0;
    // Starts as true so that only a callback reporting failure can make the check below pass.
    bool ok = true;
    director().captureScreen(
        [&](bool success, const std::string&) {
            ++calls;
            ok = success;
        },
        "no/such/folder/shot.png");
    ASSERT_TRUE(stepUntilDelivered([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
    EXPECT_GE(logs.errorsMentioning("no/such/folder/shot.png"), 1);
}

} // namespace
} // namespace ck
