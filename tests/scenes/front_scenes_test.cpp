// The loading splash and the main screen.
#include "app/GameState.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/ProgressTimer.h"

#include <gtest/gtest.h>

using ck::GameHarness;

namespace {

// Counts how often a scene was announced since the harness started. An event without a name counts
// for none.
int sceneEvents(GameHarness& game, const std::string& name) {
    int n = 0;
    for (auto& e : game.events("scene"))
        if (e.value("name", "") == name) ++n;
    return n;
}

// Counts the recorded calls of one host method, in the same way.
int hostCalls(GameHarness& game, const std::string& method) {
    int n = 0;
    for (auto& e : game.events("host"))
        if (e.value("method", "") == method) ++n;
    return n;
}

TEST(Splash, HandsOverOnceAt3point1WithoutAFadeAndIgnoresTaps) {
    GameHarness game;
    game.step();
    ASSERT_EQ(game.sceneName(), "SplashScreen");
    auto* bar = game.findAs<ck::ProgressTimer>("progressBar");
    ASSERT_NE(bar, nullptr);
    game.tap(568, 320);
    // Advancing by the target minus game.time() lands on a fixed moment of the game clock, however
    // many frames the steps and taps before it took.
    game.advance(2.9 - game.time());
    EXPECT_LT(bar->getPercentage(), 100.0f);
    EXPECT_EQ(game.sceneName(), "SplashScreen");
    // 3.04 lies between the bar filling at 3.0 and the handover at 3.1, so both states can be seen
    // apart.
    game.advance(3.04 - game.time());
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100.0f) << "full at 3.0 s";
    EXPECT_EQ(game.sceneName(), "SplashScreen");
    game.down(100, 100);
    game.step();
    game.up(100, 100);
    game.advance(0.1);
    EXPECT_EQ(game.sceneName(), "Main_Screen");
    EXPECT_FALSE(game.inTransition()) << "the splash hands over without a fade";
    // Stays at -1 if the scene was never announced, which fails the comparison below.
    double entered = -1;
    for (auto& e : game.events("scene"))
        if (e.value("name", "") == "Main_Screen") entered = e.value("t", -1.0);
    // The change can only fall on a frame, so one and a half frames at 60 per second are allowed.
    EXPECT_NEAR(entered, 3.1, 1.5 / 60);
    // Enough further time for a second handover to show, had the timer or the taps caused one.
    game.advance(5);
    EXPECT_EQ(sceneEvents(game, "Main_Screen"), 1);
    EXPECT_EQ(sceneEvents(game, "SplashScreen"), 1);
}

// Starts on the main screen and runs a single frame, so a test begins near time zero and advances
// past the opening lock itself when it needs to.
class MainScreen : public ::testing::Test {
protected:
    void SetUp() override {
        GameHarness::Options o;
        o.startScene = "Main_Screen";
        game = std::make_unique<GameHarness>(o);
        game->step();
    }
    std::unique_ptr<GameHarness> game;
};

TEST_F(MainScreen, StartsMusicAndEffectsWithMusicOn) {
    EXPECT_EQ(game->audio().lastMusic(), "bg_music.mp3");
    EXPECT_TRUE(game->audio().musicLooping());
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 1.0f);
}

TEST_F(MainScreen, TapsDuringTheFirstSecondAreIgnored) {
    game->advance(0.5);
    ck::Vec2 play = game->find("playButton")->getPosition();
    game->tap(play.x, play.y);
    // Passes the end of the first second: the early tap must be dropped, not kept and answered
    // later.
    game->advance(0.6);
    EXPECT_EQ(game->sceneName(), "Main_Screen");
}

TEST_F(MainScreen, PlayLeadsIntoLevel1WithAFade) {
    game->advance(3.0);
    ck::Vec2 play = game->find("playButton")->getPosition();
    game->tap(play.x, play.y);
    // One frame is enough for the new scene to be the current one, while the fade is still
    // running.
    game->step();
    EXPECT_EQ(game->sceneName(), "level_1");
    EXPECT_TRUE(game->inTransition());
    EXPECT_EQ(game->audio().effectCount("particle_sparkle.mp3"), 1);
    game->advance(0.6);
    EXPECT_FALSE(game->inTransition());
}

TEST_F(MainScreen, SoundButtonTogglesMusicOnlyAndLocksForASecond) {
    game->advance(3.0);
    auto* sound = game->find("soundButton");
    ck::Vec2 p = sound->getPosition();
    game->tap(p.x, p.y);
    game->step();
    // isMusicOn is the game's global flag, which the button flips along with the volume and its
    // picture.
    EXPECT_FALSE(isMusicOn);
    EXPECT_FLOAT_EQ(game->audio().backgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 1.0f) << "effects are not touched";
    EXPECT_EQ(*sound->imageName(), "mainscreen_soundof.png");
    game->advance(0.5);
    game->tap(p.x, p.y); // within the second: ignored
    game->step();
    EXPECT_FALSE(isMusicOn);
    // Now about 1.1 s after the first tap but only 0.6 s after the ignored one, so this also shows
    // that an ignored tap does not extend the lock.
    game->advance(0.6);
    game->tap(p.x, p.y);
    game->step();
    EXPECT_TRUE(isMusicOn);
    // Music comes back at 0.3, not at full volume.
    EXPECT_FLOAT_EQ(game->audio().backgroundMusicVolume(), 0.3f);
    EXPECT_EQ(*sound->imageName(), "mainscreen_soundon.png");
}

TEST_F(MainScreen, TitleJinglesAndLocksTwoSeconds) {
    game->advance(3.0);
    ck::Vec2 title = game->find("title")->getPosition();
    // Taken as a baseline, so only the jingle caused by the tap is counted.
    int jingles = game->audio().effectCount("title.mp3");
    game->tap(title.x, title.y);
    game->step();
    EXPECT_EQ(game->audio().effectCount("title.mp3"), jingles + 1);
    // Still inside the two seconds, yet past the one-second lock the sound button uses.
    game->advance(1.5);
    ck::Vec2 play = game->find("playButton")->getPosition();
    game->tap(play.x, play.y);
    game->advance(0.1);
    EXPECT_EQ(game->sceneName(), "Main_Screen") << "still locked after the title tap";
}

TEST_F(MainScreen, BackKeyAsksForTheExitDialogAtMostOnceASecond) {
    game->advance(1.1);
    game->keyBack();
    game->step();
    // Pressed one frame after the first key, so it must make no second call.
    game->keyBack();
    game->advance(0.5);
    EXPECT_EQ(hostCalls(*game, "showExitPop"), 1);
    // Together with the 0.5 s before, this is 1.1 s after the key that was answered.
    game->advance(0.6);
    game->keyBack();
    game->step();
    EXPECT_EQ(hostCalls(*game, "showExitPop"), 2);
    EXPECT_EQ(game->sceneName(), "Main_Screen");
}

TEST(MainScreenMusicOff, StartsNoMusic) {
    GameHarness::Options o;
    o.startScene = "Main_Screen";
    // The stored settings have to be in place when the game starts, because the main screen
    // decides about the music as it comes up.
    o.settings = [](ck::SettingsStore& s) {
        s.setBool("isGameLaunchFirstTime", true);
        s.setBool("isMusicOn", false);
        s.setBool("isSoundOn", true);
    };
    GameHarness game(o);
    game.step();
    // Counts starts rather than volume: the music must not be playing silently.
    EXPECT_EQ(game.audio().musicPlayCount(), 0);
    EXPECT_EQ(*game.find("soundButton")->imageName(), "mainscreen_soundof.png");
}

} // namespace
