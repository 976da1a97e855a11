// The in-process harness: it boots the real game like the headless runner and leaves nothing
// behind for the next one.
#include "desktop/Harness.h"
#include "DesktopTestSupport.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Random.h"
#include "engine/core/Sprite.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Trace.h"
#include "support/DemoScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace ck {
namespace {

namespace fs = std::filesystem;
using test::RecorderScene;

// Drives GameHarness from outside and checks it through the process-wide singletons it sets up,
// such as Director, SettingsStore, Trace and LaunchOptions. Several tests build the harness in an
// inner block and look at the same singletons or folder once the block has closed, because the
// harness's end is what clears them. That state is shared, so one harness must be gone before the
// next is built. Input calls queue events, and frames run when a test steps, advances or taps;
// what the game did is then read back through h.events() or a recording scene.
constexpr double kFrame = 1.0 / 60;

TEST(GameHarness, BootsTheGameInAFreshTemporaryFolderAndRemovesIt) {
    std::string dir;
    {
        GameHarness h;
        dir = h.dataDir();
        EXPECT_EQ(h.sceneName(), "SplashScreen");
        EXPECT_NE(h.scene(), nullptr);
        // The constructor has already run one frame, so the clock starts at 1/60 s and not at 0.
        EXPECT_DOUBLE_EQ(h.time(), kFrame);
        auto scenes = h.events("scene");
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0]["name"], "SplashScreen");
        for (auto& e : h.events("scene"))
            EXPECT_EQ(e["ev"], "scene");
        EXPECT_EQ(Platform::instance().writablePath(), dir);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(dir.rfind(fs::temp_directory_path().string(), 0), 0u) << dir;
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_EQ(SettingsStore::instance().path(), dir + "settings.json");
        EXPECT_TRUE(fs::exists(dir + "settings.json")) << "the game stores its first-launch values";
        EXPECT_FALSE(SettingsStore::instance().syncsToDisk())
            << "a folder removed at the end needs no fsync";
    }
    // The name was copied out as a string because the harness that owned the folder no longer
    // exists here.
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(Director::instance().getRunningScene(), nullptr);
    EXPECT_FALSE(Trace::instance().enabled());
    EXPECT_TRUE(Trace::instance().events().empty());
}

TEST(GameHarness, AGivenDataFolderIsKeptWithTheSettingsInIt) {
    test::TempDir dir;
    {
        GameHarness::Options o;
        o.dataDir = dir.path();
        o.settings = [](SettingsStore& s) { s.setInt("harnessProbe", 7); };
        GameHarness h(o);
        EXPECT_EQ(SettingsStore::instance().getInt("harnessProbe"), 7);
        EXPECT_TRUE(SettingsStore::instance().syncsToDisk()) << "a kept folder is kept safely";
        for (auto& e : h.events("setting"))
            EXPECT_NE(e["key"], "harnessProbe") << "presets are not traced";
    }
    // Read after the harness has ended: the file holds both the preset and the key the game stores
    // by itself.
    std::string text = test::readFile(dir.file("settings.json"));
    EXPECT_NE(text.find("harnessProbe"), std::string::npos);
    EXPECT_NE(text.find("isGameLaunchFirstTime"), std::string::npos);
}

TEST(GameHarness, StartSceneLaunchOptionsAndTheRecordingAudio) {
    // The scene has to be registered first, since the constructor looks the name up and throws
    // when it is unknown.
    registerDemoScene();
    GameHarness::Options o;
    o.startScene = "demo";
    o.launch = {{"demo-ads", "1"}, {"games", "2"}};
    {
        GameHarness h(o);
        EXPECT_EQ(h.sceneName(), "demo");
        auto scenes = h.events("scene");
        ASSERT_EQ(scenes.size(), 1u) << "the game's first scene is replaced before it is entered";
        EXPECT_EQ(scenes[0]["name"], "demo");
        EXPECT_EQ(LaunchOptions::instance().get("demo-ads"), "1");
        EXPECT_EQ(LaunchOptions::instance().get("games"), "2");
        EXPECT_EQ(h.audio().lastMusic(), "bg_music.mp3");

        ASSERT_NE(h.find("nextButton"), nullptr);
        Sprite* cupcake = h.findAs<Sprite>("cupcake");
        ASSERT_NE(cupcake, nullptr);
        // findAs gives null for a node of another type as well as for a missing one.
        EXPECT_EQ(h.findAs<Sprite>("menu"), nullptr) << "a menu is no sprite";
        EXPECT_EQ(h.find("no such node"), nullptr);

        Vec2 at = h.find("nextButton")->getPosition();
        h.tap(at.x, at.y);
        EXPECT_EQ(h.audio().effectCount("tap button.mp3"), 1);
        h.drag(200, 200, 400, 300);
        h.advance(0.1);
        EXPECT_FLOAT_EQ(cupcake->getPositionX(), 400);
        EXPECT_FLOAT_EQ(cupcake->getPositionY(), 300);
    }
    EXPECT_FALSE(LaunchOptions::instance().has("demo-ads"));
}

TEST(GameHarness, AnUnknownStartSceneOrASecondHarnessThrows) {
    GameHarness::Options o;
    o.startScene = "nope";
    try {
        GameHarness h(o);
        // Reached only if the constructor returned; the catch below is there because the message
        // is checked, not just the type.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("--start-scene: unknown scene 'nope'"),
                  std::string::npos)
            << e.what();
    }
    // This also shows that a constructor that threw does not keep the single harness slot taken.
    GameHarness first;
    EXPECT_THROW(GameHarness second, std::runtime_error);
    EXPECT_EQ(first.sceneName(), "SplashScreen") << "the first one is untouched";
}

TEST(GameHarness, EachHarnessStartsClean) {
    std::string dir;
    {
        GameHarness h;
        dir = h.dataDir();
        h.advance(1);
    }
    GameHarness h;
    EXPECT_NE(h.dataDir(), dir);
    EXPECT_DOUBLE_EQ(h.time(), kFrame);
    // The first harness ran a further second, so an event left over from it would carry a time
    // beyond the first frame and fail here.
    for (auto& e : h.events())
        EXPECT_LE(e["t"].get<double>(), kFrame + 1e-9);
    EXPECT_TRUE(h.events("setting").size() > 0) << "a fresh folder is a first launch again";
}

TEST(GameHarness, TheSeedMakesTheRandomStreamRepeat) {
    // Each call builds and ends its own harness, so the draws can be compared in one expression.
    // The half second lets the game run first: whatever it draws itself must repeat too for the
    // three numbers to match.
    auto draw = [](uint64_t seed) {
        GameHarness::Options o;
        o.seed = seed;
        GameHarness h(o);
        h.advance(0.5);
        return std::vector<uint32_t>{randomU32(), randomU32(), randomU32()};
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

TEST(GameHarness, AdvanceStepsWholeFramesRoundingUp) {
    GameHarness h;
    struct Case {
        double seconds;
        int frames;
    };
    // At 60 frames a second 0.02 s is 1.2 frames and becomes 2, while exactly 1/60 s must stay 1
    // despite floating-point rounding. Zero and negative times run no frame.
    for (Case c : {Case{0.5, 30}, Case{0.001, 1}, Case{1.0 / 60, 1}, Case{0.02, 2}, Case{0, 0},
                   Case{-1, 0}}) {
        SCOPED_TRACE(c.seconds);
        // The cases share one harness, so only the difference in the frame index counts.
        uint64_t before = Director::instance().frameIndex();
        h.advance(c.seconds);
        EXPECT_EQ(Director::instance().frameIndex() - before, uint64_t(c.frames));
    }
}

TEST(GameHarness, InputArrivesAtTheNextFrameAndTapSpansTwo) {
    RecorderScene::registerOnce();
    // The list outlives any one harness, so entries from an earlier scene have to go before this
    // one starts.
    RecorderScene::seen().clear();
    GameHarness::Options o;
    o.startScene = "recorder";
    GameHarness h(o);
    auto& seen = RecorderScene::seen();

    h.down(5, 6, 3);
    h.move(7, 8, 3);
    EXPECT_TRUE(seen.empty());
    h.step();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, "began");
    EXPECT_EQ(seen[0].id, 3);
    EXPECT_EQ(seen[1].kind, "moved");
    h.up(7, 8, 3);
    h.keyBack();
    h.step();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].kind, "ended");
    EXPECT_EQ(seen[3].kind, "key");

    seen.clear();
    h.tap(50, 60);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, "began");
    EXPECT_EQ(seen[1].kind, "ended");
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
    // tap returns once the frame with the release has run, so no further step is needed to see its
    // effect.
    EXPECT_EQ(seen[1].frame, Director::instance().frameIndex());
}

TEST(GameHarness, BackgroundWorkHoldsTheClockUntilItLands) {
    GameHarness h;
    uint64_t landedIn = 0;
    MainThreadQueue& q = MainThreadQueue::instance();
    // Announced on this thread before the worker exists; otherwise step could run before the job
    // was counted and not wait for it.
    q.beginBackgroundJob();
    std::thread worker([&] {
        // However slow the work is, its completion lands in the very next frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Posted before the job is marked as ended: the other way round, the frame could go on
        // without the completion.
        q.post([&] { landedIn = Director::instance().frameIndex(); });
        q.endBackgroundJob();
    });
    uint64_t next = Director::instance().frameIndex() + 1;
    h.step();
    // The worker uses locals by reference, so it must finish before they go out of scope.
    worker.join();
    EXPECT_EQ(landedIn, next);
}

} // namespace
} // namespace ck
