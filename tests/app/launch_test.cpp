// The launch sequence: first-run defaults, later runs, stored music and review state.
#include "app/GameState.h"
#include "app/SoundSwitches.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "game/AppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

using ck::GameHarness;
using ck::SettingsStore;

namespace {

// Carries a callback that fills the settings store into the harness options. A test uses it to
// seed stored values that the launch code then finds, as if an earlier run had left them.
GameHarness::Options withStore(std::function<void(SettingsStore&)> prepare) {
    GameHarness::Options o;
    o.settings = std::move(prepare);
    return o;
}

// Building the harness already runs the launch, so the checks read the store and the globals
// straight after construction.
TEST(Launch, FirstRunWritesEveryDefault) {
    GameHarness game;
    SettingsStore& s = SettingsStore::instance();
    // The flag reads true once the first run has written its defaults, so a stored true marks a
    // game that has launched before. The later-run tests seed it for that reason.
    EXPECT_TRUE(s.getBool("isGameLaunchFirstTime"));
    EXPECT_TRUE(s.getBool("isMusicOn"));
    EXPECT_TRUE(s.getBool("isSoundOn"));
    EXPECT_EQ(s.getInt("isReviewCancle"), 0);
    EXPECT_EQ(s.getInt("BestScore"), 0);
    EXPECT_EQ(s.getInt("Total_Chips"), 200);
    EXPECT_EQ(s.getInt("Prv_Day"), 0);
    EXPECT_EQ(s.getInt("Start_Day"), 0);
    EXPECT_FLOAT_EQ(s.getFloat("AdScaleRatio"), 1.0f);
    // A zero read back does not prove that its key was written, so has() checks separately that
    // each default is really stored.
    for (const char* key : {"isGameLaunchFirstTime", "isMusicOn", "isSoundOn", "isReviewCancle",
                            "BestScore", "Total_Chips", "Prv_Day", "Start_Day", "AdScaleRatio"})
        EXPECT_TRUE(s.has(key)) << key;

    // What was flushed is what a fresh read of the file finds.
    std::map<std::string, SettingsStore::Value> onDisk;
    std::ifstream in(s.path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(SettingsStore::parse(text, onDisk));
    EXPECT_EQ(onDisk.size(), s.values().size());

    EXPECT_EQ(ck::Director::instance().designSize(), ck::Size(1136, 640));
    EXPECT_EQ(screenSize, ck::Size(1136, 640));
    EXPECT_FLOAT_EQ(scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(scaleY(), 1.0f);
    EXPECT_TRUE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_FLOAT_EQ(game.audio().backgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(game.audio().effectsVolume(), 1.0f);
    game.step();
    EXPECT_EQ(game.sceneName(), "SplashScreen");
}

TEST(Launch, LaterRunKeepsStoredChoices) {
    GameHarness game(withStore([](SettingsStore& s) {
        s.setBool("isGameLaunchFirstTime", true);
        s.setBool("isMusicOn", false);
        s.setBool("isSoundOn", true);
        // Both numbers differ from what a first run writes (200 and 1.0), so the checks below can
        // tell a kept value from a rewritten one.
        s.setInt("Total_Chips", 7);
        s.setFloat("AdScaleRatio", 0.9f);
    }));
    SettingsStore& s = SettingsStore::instance();
    EXPECT_FALSE(isMusicOn);
    EXPECT_FALSE(s.getBool("isMusicOn"));
    EXPECT_FLOAT_EQ(game.audio().backgroundMusicVolume(), 0.0f);
    EXPECT_EQ(s.getInt("Total_Chips"), 7) << "defaults are written on the first run only";
    EXPECT_FLOAT_EQ(s.getFloat("AdScaleRatio"), 1.0f) << "every launch resets the banner ratio";
}

// The review value in the store before the launch, and the one expected after it.
struct ReviewCase {
    int stored;
    int afterLaunch;
};

class LaunchReview : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(LaunchReview, TurnsAStoredTwoBackIntoZero) {
    int stored = GetParam().stored;
    GameHarness game(withStore([stored](SettingsStore& s) {
        // Without this flag the launch would take the first-run path and write 0 itself, and a
        // stored 1 could not be seen to survive.
        s.setBool("isGameLaunchFirstTime", true);
        s.setInt("isReviewCancle", stored);
    }));
    EXPECT_EQ(SettingsStore::instance().getInt("isReviewCancle"), GetParam().afterLaunch);
}

INSTANTIATE_TEST_SUITE_P(Stored, LaunchReview,
                         ::testing::Values(ReviewCase{2, 0}, ReviewCase{1, 1}, ReviewCase{0, 0}));

TEST(Launch, StatusSwitchesCountAnyNonZeroAsOn) {
    GameHarness game;
    // The argument acts as a switch, not as a level: 0.5 turns the music on at its fixed 0.3.
    setMusicStatus(0.5f);
    EXPECT_TRUE(isMusicOn);
    EXPECT_FLOAT_EQ(game.audio().backgroundMusicVolume(), 0.3f);
    setMusicStatus(0.0f);
    EXPECT_FALSE(isMusicOn);
    EXPECT_FALSE(SettingsStore::instance().getBool("isMusicOn"));
    EXPECT_FLOAT_EQ(game.audio().backgroundMusicVolume(), 0.0f);
    setSoundStatus(0.0f);
    EXPECT_FALSE(isSoundOn);
    EXPECT_FLOAT_EQ(game.audio().effectsVolume(), 0.0f);
}

TEST(Launch, BackgroundPausesAndForegroundResumes) {
    GameHarness game;
    ck::Application::getInstance()->applicationDidEnterBackground();
    EXPECT_FALSE(ck::Director::instance().isAnimating());
    ck::Application::getInstance()->applicationWillEnterForeground();
    EXPECT_TRUE(ck::Director::instance().isAnimating());
    const auto& calls = game.audio().calls();
    // Index of the first matching call, or calls.size() when there is none. A pause that was never
    // recorded therefore fails the comparison, since no index is greater than that.
    auto pos = [&](const std::string& c) {
        return std::find(calls.begin(), calls.end(), c) - calls.begin();
    };
    EXPECT_LT(pos("pauseBackgroundMusic"), pos("resumeBackgroundMusic"));
    EXPECT_LT(pos("pauseAllEffects"), pos("resumeAllEffects"));
}

TEST(Layout, PortraitAndSquareBranches) {
    GameHarness game;
    struct Case {
        ck::Size size;
        // A square screen scales like a landscape one: 1136 / 1136 = 1 across and 1136 / 640 =
        // 1.775 down, so baseScale() is (1 + 1.775) / 2 = 1.3875. In portrait the design sides
        // swap, which gives 1 both ways.
        float sx, sy;
    } cases[] = {{{1136, 640}, 1, 1}, {{640, 1136}, 1, 1}, {{1136, 1136}, 1, 1.775f}};
    for (auto& c : cases) {
        screenSize = c.size;
        EXPECT_FLOAT_EQ(scaleX(), c.sx);
        EXPECT_FLOAT_EQ(scaleY(), c.sy);
        EXPECT_FLOAT_EQ(baseScale(), (c.sx + c.sy) / 2);
    }
    // screenSize is a global that the scale functions read, so the design size is put back for
    // tests that run later in this process.
    screenSize = {1136, 640};
}

} // namespace
