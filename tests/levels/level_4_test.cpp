// Level 4 played with real swipes from the start gate to the end gate.
#include "levels/level_4.h"

#include "LevelFixture.h"
#include "app/GameState.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "support/RunGame.h"

#include <gtest/gtest.h>

using ck::GameHarness;
using ck::Vec2;

namespace {

class Level4 : public leveltest::LevelFixture<level_4> {
protected:
    Level4() : LevelFixture(level_4_names::scene, false) {}

    // From the start gate's centre to the end gate's centre, then a rest for the lock.
    void swipe() {
        // Read anew for every swipe, because the gates move after the fourth cut.
        Vec2 a = level->startGate->getPosition();
        Vec2 b = level->endGate->getPosition();
        game->drag(a.x, a.y, b.x, b.y, 10, 0.3);
        game->advance(0.55);
    }
};

TEST_F(Level4, ElevenCutsThenTheNextButton) {
    game->advance(3.05);
    ASSERT_TRUE(level->arrow1->isVisible());
    for (int c = 1; c <= 11; ++c) {
        ASSERT_EQ(level->cutIndex, c);
        swipe();
        // Cut c shows picture c + 1: the first cut gives plate_mix_main_2.png, the eleventh
        // plate_mix_main_12.png.
        EXPECT_EQ(*level->cake->imageName(), "plate_mix_main_" + std::to_string(c + 1) + ".png");
        if (c == 4) {
            EXPECT_FALSE(level->arrow1->isVisible());
            EXPECT_TRUE(level->arrow2->isVisible());
            Vec2 p{383 + 68, 238};
            EXPECT_EQ(level->arrow2->getPosition(), p);
            EXPECT_FLOAT_EQ(level->arrow2->getRotation(), 0);
            // With p at (451, 238) the start gate is at (431, 193) and the end gate at (471, 283),
            // so the remaining cuts run on a slant.
            EXPECT_EQ(level->startGate->getPosition(), Vec2(p.x - 20, p.y - 45));
            EXPECT_EQ(level->endGate->getPosition(), Vec2(p.x + 20, p.y + 45));
        }
    }
    EXPECT_EQ(level->cutIndex, 12);
    EXPECT_EQ(game->audio().effectCount("cut.mp3"), 11);
    EXPECT_FALSE(level->arrow2->isVisible());
    EXPECT_EQ(game->audio().lastEffect(), "cheer.mp3");
}

TEST_F(Level4, CompletionTimesAndLeaving) {
    game->advance(3.05);
    // Ten cuts, leaving the eleventh and last for the timed drag below.
    for (int c = 1; c < 11; ++c)
        swipe();
    // Only the increase from here on is checked, so requests made earlier do not matter.
    int ads = adRequests();
    Vec2 a = level->startGate->getPosition();
    Vec2 b = level->endGate->getPosition();
    game->drag(a.x, a.y, b.x, b.y, 2, 1.0 / 60);
    // The cut is made on the drag's first move; time runs from there.
    game->advance(0.65);
    EXPECT_EQ(adRequests(), ads);
    game->advance(0.1);
    EXPECT_EQ(adRequests(), ads + 1) << "interstitial 0.7 s after the last cut";
    game->advance(0.55);
    EXPECT_FALSE(level->nextButton->isVisible());
    // The waits add up to 0.65 + 0.1 + 0.55 + 0.1 = 1.4 s.
    game->advance(0.1);
    EXPECT_TRUE(level->nextButton->isVisible()) << "next button 1.4 s after the cut";

    // A further swipe has no frame to cut to.
    swipe();
    EXPECT_EQ(level->cutIndex, 12);
    EXPECT_EQ(*level->cake->imageName(), "plate_mix_main_12.png");

    game->tap(1023, 594);
    EXPECT_EQ(game->sceneName(), "level_5");
    // Checked while the fade is still running; the old scene need not outlive it, so level must
    // not be used after the next advance.
    EXPECT_FALSE(level->touchListener->isEnabled()) << "no touch reaches the old scene";
    game->advance(0.6);
    EXPECT_FALSE(game->inTransition());
}

TEST_F(Level4, SwipesThatMakeNoCut) {
    game->advance(2.5);
    // Still locked during the opening.
    swipe();
    EXPECT_EQ(level->cutIndex, 1);
    game->advance(0.5);

    // Begun outside the start gate: passes both gates but starts no swipe.
    Vec2 a = level->startGate->getPosition();
    Vec2 b = level->endGate->getPosition();
    game->drag(a.x + 150, a.y + 150, b.x, b.y);
    game->advance(0.55);
    EXPECT_EQ(level->cutIndex, 1);

    // Lifted halfway: no cut; a new swipe 0.5 s later works.
    game->down(a.x, a.y);
    game->step();
    game->move((a.x + b.x) / 2 + 60, a.y);
    game->step();
    game->up((a.x + b.x) / 2 + 60, a.y);
    game->step();
    EXPECT_EQ(level->cutIndex, 1);
    EXPECT_EQ(level->heldItem(), level_4::Held::Nothing);
    game->advance(0.45);
    game->down(a.x, a.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_4::Held::Nothing) << "still locked 0.45 s after the lift";
    game->up(a.x, a.y);
    game->advance(0.6);
    swipe();
    EXPECT_EQ(level->cutIndex, 2);
}

TEST_F(Level4, EndGateBeforeStartGateThenBoth) {
    game->advance(3.05);
    Vec2 a = level->startGate->getPosition();
    Vec2 b = level->endGate->getPosition();
    game->down(a.x, a.y);
    game->step();
    game->move(b.x, b.y); // the reach touches only the end gate: no cut yet
    game->step();
    EXPECT_EQ(level->cutIndex, 1);
    game->move(a.x, a.y); // now the start gate
    game->step();
    EXPECT_EQ(level->startGateState(), level_marks::StartGate::Crossed);
    game->move(b.x, b.y);
    game->step();
    EXPECT_EQ(level->cutIndex, 2);
    game->up(b.x, b.y);
    game->step();
}

TEST_F(Level4, TouchesIgnoredDuringTheReviewPrompt) {
    game->advance(3.05);
    isReviewRunning = true;
    swipe();
    EXPECT_EQ(level->cutIndex, 1);
    // The flag is not part of the fixture and would carry over into later tests. EXPECT_EQ does
    // not return on failure, so this reset is still reached.
    isReviewRunning = false;
    swipe();
    EXPECT_EQ(level->cutIndex, 2);
}

} // namespace
