// The settings panel inside a level: the fan, home, sound, share and the back key.
#include "scenes/SettingPanel.h"

#include "app/GameState.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>

using ck::GameHarness;
using ck::Vec2;

namespace {

// Drives the settings panel of a running level through real taps at the places where its buttons
// currently stand, then reads the panel, the recorded audio, the host events and the scene name.
// Button 0 opens and closes the fan; 1, 2 and 3 are home, sound and share. The fan's buttons
// answer only some time after it opens, so tests that use them go through openFan() first. Sound
// and share state live in globals outside the panel.
class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        GameHarness::Options o;
        o.startScene = "level_1";
        // Today's flow as --no-parental-gate keeps it (parental_gate_test plays the gate).
        o.launch["no-parental-gate"] = "1";
        game = std::make_unique<GameHarness>(o);
        game->step();
        panel = game->findAs<SettingPanel>("settingsPanel");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests may use
        // panel without a null check.
        ASSERT_NE(panel, nullptr);
    }

    // Where button k shows on screen (the panel sits at (-320, 80) of the level).
    Vec2 onScreen(int k) { return panel->buttons[k]->getPosition() + panel->getPosition(); }

    // The position is read at each tap because the fan's buttons move as it opens and closes.
    void tapButton(int k) {
        Vec2 p = onScreen(k);
        game->tap(p.x, p.y);
        game->step();
    }

    void openFan() {
        tapButton(0);
        // The buttons are still disabled at 0.35 s and enabled by 0.55 s, so a shorter wait could
        // lose the next tap.
        game->advance(0.55);
    }

    // The share's own host calls (interstitials reach the host too).
    std::vector<std::string> hostMethods() {
        // Order and repeats are kept, so callers can check both which call came last and whether
        // another was added.
        std::vector<std::string> out;
        for (auto& e : game->events("host")) {
            std::string m = e.value("method", "");
            if (m == "showLoadingBar" || m == "sharePhoto") out.push_back(m);
        }
        return out;
    }

    std::unique_ptr<GameHarness> game;
    // Belongs to the scene, not the test; do not use it once home or the back key has led away
    // from the level.
    SettingPanel* panel = nullptr;
};

TEST_F(Panel, SettingsButtonRestsAtTheTopLeft) {
    // The button's own (384, 512) plus the panel's (-320, 80).
    EXPECT_EQ(onScreen(0), Vec2(64, 592));
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FALSE(panel->buttons[k]->isVisible());
        EXPECT_FALSE(panel->buttons[k]->isEnabled());
    }
}

TEST_F(Panel, FanOpensToTheRightAndAnswersAfterHalfASecond) {
    tapButton(0);
    EXPECT_EQ(panel->open, 1);
    EXPECT_EQ(game->audio().effectCount("tap button.mp3"), 2) << "opening taps twice";
    game->advance(0.35);
    for (int k = 1; k <= 3; ++k) {
        float w = panel->buttons[k]->getContentSize().width;
        EXPECT_TRUE(panel->buttons[k]->isVisible());
        // Each button stands k of its own widths to the right of button 0: with a width of 100,
        // button 2 would be at 584.
        EXPECT_EQ(panel->buttons[k]->getPosition(), Vec2(384 + k * w, 512)) << "button " << k;
        EXPECT_FALSE(panel->buttons[k]->isEnabled()) << "still disabled at 0.35 s";
    }
    game->advance(0.2);
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(panel->buttons[k]->isEnabled());

    tapButton(0); // closes
    EXPECT_EQ(panel->open, 0);
    game->advance(0.35);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FALSE(panel->buttons[k]->isVisible());
        EXPECT_EQ(panel->buttons[k]->getPosition(), Vec2(384, 512));
    }
}

TEST_F(Panel, TwoQuickTapsOpenAndCloseWithoutEnablingTheFan) {
    tapButton(0);
    tapButton(0);
    // Long enough for the opening's delayed enabling to have come due, although the fan is closed
    // again.
    game->advance(0.6);
    EXPECT_EQ(panel->open, 0);
    // A late "enablePanel" from the opening may enable hidden buttons; hidden ones take no tap.
    Vec2 home = Vec2(64 + panel->buttons[1]->getContentSize().width, 592);
    game->tap(home.x, home.y);
    // Home needs about half a second to leave the level, so a tap wrongly taken would show by now.
    game->advance(1.2);
    EXPECT_EQ(game->sceneName(), "level_1");
}

TEST_F(Panel, HomeLeadsToTheMainScreenAfterHalfASecond) {
    openFan();
    tapButton(1);
    game->advance(0.45);
    EXPECT_EQ(game->sceneName(), "level_1");
    game->advance(0.1);
    // The new scene's name is reported while the transition is still running.
    EXPECT_EQ(game->sceneName(), "Main_Screen");
    EXPECT_TRUE(game->inTransition());
}

TEST_F(Panel, SoundSwitchesMusicAndEffectsTogether) {
    openFan();
    // Counted after the fan is open, since opening plays the tap sound too.
    int taps = game->audio().effectCount("tap button.mp3");
    tapButton(2);
    EXPECT_FALSE(isMusicOn);
    EXPECT_FALSE(isSoundOn);
    EXPECT_FLOAT_EQ(game->audio().backgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 0.0f);
    // The on and off picture names differ in the case of their first letter, and the comparison is
    // exact.
    EXPECT_EQ(*panel->buttons[2]->imageName(), "Setting_3_off.png");
    EXPECT_EQ(game->audio().effectCount("tap button.mp3"), taps + 1);
    game->advance(0.35);
    tapButton(2);
    EXPECT_TRUE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_EQ(*panel->buttons[2]->imageName(), "setting_3.png");
    EXPECT_EQ(game->audio().effectCount("tap button.mp3"), taps + 1) << "turning on is silent";
}

TEST_F(Panel, ShareCapturesUnsqueezedAndRefusesASecondShare) {
    // The stored ratio and the scene's scale agree at the start, so the return to 0.9 after the
    // picture can be told from the 1.0 during it.
    ck::SettingsStore::instance().setFloat("AdScaleRatio", 0.9f);
    game->scene()->setScaleY(0.9f);
    openFan();
    Vec2 share = onScreen(3);
    // Press and release get a frame each, so the checks below see the very frame in which the
    // picture is taken, with the panel hidden and the scene at full height.
    game->down(share.x, share.y);
    game->step();
    game->up(share.x, share.y);
    game->step(); // the tap's frame: the picture is taken as this frame is drawn
    EXPECT_TRUE(isShareRunning);
    EXPECT_FALSE(panel->isVisible()) << "the buttons stay out of the picture";
    EXPECT_FLOAT_EQ(game->scene()->getScaleY(), 1.0f);
    game->advance(0.1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FLOAT_EQ(game->scene()->getScaleY(), 0.9f);
    auto methods = hostMethods();
    ASSERT_GE(methods.size(), 2u);
    EXPECT_EQ(methods[methods.size() - 2], "showLoadingBar");
    EXPECT_EQ(methods.back(), "sharePhoto");
    // Stays empty if no sharePhoto came, and the file check then fails; with several, the last one
    // counts.
    std::string path;
    for (auto& e : game->events("host"))
        if (e.value("method", "") == "sharePhoto") path = e.value("arg", "");
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_NE(path.find("Saved_Image.png"), std::string::npos);

    // Nothing has reported the first share as finished, so the flag still blocks this tap and the
    // number of calls must not change.
    game->advance(0.35);
    tapButton(3);
    game->advance(0.1);
    EXPECT_EQ(hostMethods().size(), methods.size()) << "a second share waits for the host";
}

TEST_F(Panel, FailedCaptureGivesThePanelAndSharingBack) {
    ck::SettingsStore::instance().setFloat("AdScaleRatio", 0.9f);
    // Sets up by hand the state in the middle of a capture: full scale, hidden panel, share
    // running. The callback is then called directly with a failure and must undo all three, taking
    // 0.9 from the settings.
    game->scene()->setScaleY(1.0f);
    panel->setVisible(false);
    isShareRunning = true;
    panel->afterCaptured(false, "/nowhere/Saved_Image.png");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(isShareRunning);
    EXPECT_FLOAT_EQ(game->scene()->getScaleY(), 0.9f);
}

TEST_F(Panel, BackKeyLeadsHomeWithoutCuttingSounds) {
    game->advance(3.2); // past the level's own stops of the opening
    // Counts afresh at each call, so the test compares two totals and earlier stops do not matter.
    auto stops = [&] {
        const auto& calls = game->audio().calls();
        return std::count(calls.begin(), calls.end(), "stopAllEffects");
    };
    auto before = stops();
    game->keyBack();
    // Two frames are enough here, without the half second the home button takes.
    game->step();
    game->step();
    EXPECT_EQ(game->sceneName(), "Main_Screen");
    EXPECT_TRUE(game->inTransition());
    EXPECT_EQ(stops(), before);
}

} // namespace
