// Level 1 played the way a child plays it: drag each item onto the circle, then stir.
#include "levels/level_1.h"

#include "LevelFixture.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"

#include <gtest/gtest.h>

#include <string>

using ck::GameHarness;
using ck::Vec2;
using level_marks::ItemState;
using level_marks::SpoonState;
using Step = level_1::Step;
using Held = level_1::Held;

namespace {

// Indexed by item number minus one: item 1, the spoon, starts at (804, 265). The tests press at
// these exact points and also expect a refused item to still be there.
const Vec2 kHome[4] = {{804, 265}, {250, 310}, {127, 206}, {728, 200}};
const Vec2 kCircle{522, 336};

class Level1 : public leveltest::LevelFixture<level_1> {
protected:
    Level1() : LevelFixture(level_1_names::scene, true) {}

    // Drags item k from its home onto the circle (the arrival happens on the way).
    void dropItem(int k) {
        Vec2 from = kHome[k - 1];
        game->drag(from.x, from.y, kCircle.x, kCircle.y, 12, 0.4);
        game->step();
    }

    // Each wait lets the level make the next item available before it is dragged. 3.1 s gets past
    // the opening lock, 1.1 s follows the spoon and 3.6 s follows each later item. The last wait
    // leaves the spoon ready to stir.
    void playToStirring() {
        game->advance(3.1);
        dropItem(1);
        game->advance(1.1);
        dropItem(2);
        game->advance(3.6);
        dropItem(3);
        game->advance(3.6);
        dropItem(4);
        game->advance(3.6);
    }

    // One swing to the other side of the stir line.
    void swing(bool left) {
        // 480 and 540 lie on either side of x = 508, so alternating calls cross the line each
        // time, while repeating a side does not.
        game->move(left ? 480 : 540, 289);
        game->step();
    }
};

TEST_F(Level1, PlayedStartToFinish) {
    game->advance(0.75);
    EXPECT_EQ(adRequests(), 1) << "an interstitial is requested 0.7 s after entry";

    // Brings the clock to about 3.15 s, just past the first hint, when items can be picked.
    game->advance(2.4);
    EXPECT_TRUE(level->hintHand->isVisible());
    EXPECT_EQ(level->step(), Step::PlaceSpoon);
    EXPECT_EQ(level->spoonState(), SpoonState::Available);

    dropItem(1);
    EXPECT_EQ(level->spoonState(), SpoonState::InBowl);
    EXPECT_EQ(level->step(), Step::FirstDry);
    EXPECT_FALSE(level->hintCircle->isVisible());
    game->advance(0.4);
    EXPECT_EQ(level->items[0]->getPosition(), Vec2(534, 289));

    for (int k = 2; k <= 4; ++k) {
        game->advance(k == 2 ? 1.1 : 3.6);
        // The step expected after dropping item k sits at k - 2, so item 2 leads to SecondDry and
        // item 4 to Stir.
        const Step after[] = {Step::SecondDry, Step::Sugar, Step::Stir};
        EXPECT_EQ(level->itemState(k), ItemState::Available) << "item " << k;
        dropItem(k);
        EXPECT_EQ(level->itemState(k), ItemState::Unavailable) << "item " << k;
        EXPECT_EQ(level->step(), after[k - 2]);
    }
    EXPECT_FLOAT_EQ(level->items[1]->getScaleX(), -1.0f) << "item 2 pours mirrored";
    // The step is already Stir once item 4 drops, but the spoon becomes ready only after this
    // wait.
    game->advance(3.6);
    EXPECT_EQ(level->spoonState(), SpoonState::ReadyToStir);
    EXPECT_GT(game->audio().effectCount("add flour.mp3"), 1);

    // Stir: pick the spoon where it lies, swing twenty times across x = 508.
    Vec2 spoon = level->items[0]->getPosition();
    game->down(spoon.x, spoon.y);
    game->step();
    EXPECT_TRUE(level->progressBar->isVisible());
    // Each swing adds 5%, so twenty fill the bar. Even turns go left and the last, i = 19, goes
    // right, which makes the next swing to the left another crossing.
    for (int i = 0; i < 20; ++i)
        swing(i % 2 == 0);
    EXPECT_FLOAT_EQ(level->progressBar->getPercentage(), 100.0f);
    EXPECT_FALSE(level->nextButton->isVisible()) << "completes only on the following move";
    // The count already includes the request made on entry, so the finish is checked as one more
    // than this.
    int adsBefore = adRequests();

    swing(true);
    EXPECT_GT(level->items[0]->getPositionX(), 8000.0f) << "the spoon is parked";
    EXPECT_FLOAT_EQ(level->progressBar->getPercentage(), 0.0f);
    EXPECT_EQ(game->audio().lastEffect(), "cheer.mp3");
    // The request is already in after 0.72 s while the button is still hidden; the button shows by
    // 1.42 s.
    game->advance(0.72);
    EXPECT_EQ(adRequests(), adsBefore + 1);
    EXPECT_FALSE(level->nextButton->isVisible());
    game->advance(0.7);
    EXPECT_TRUE(level->nextButton->isVisible());

    // The finger has been down since the spoon was picked, so it is lifted before the button is
    // tapped.
    game->up(540, 289);
    game->tap(1023, 594);
    game->advance(0.6);
    EXPECT_EQ(game->sceneName(), "level_2");
}

TEST_F(Level1, NothingIsPickedWhileLockedOrBeforeItsTurn) {
    game->advance(2.0);
    // The spoon is home and available, but the lock holds until the first hint.
    game->drag(804, 265, kCircle.x, kCircle.y);
    game->step();
    EXPECT_EQ(level->step(), Step::PlaceSpoon);
    EXPECT_EQ(level->heldItem(), Held::Nothing);

    // More than 3.1 s have now passed, so the lock no longer explains a refusal and only the turn
    // order holds items 2 to 4 back.
    game->advance(1.2);
    for (int k = 2; k <= 4; ++k) {
        game->drag(kHome[k - 1].x, kHome[k - 1].y, kCircle.x, kCircle.y);
        game->step();
        EXPECT_EQ(level->step(), Step::PlaceSpoon) << "item " << k << " taken before its turn";
        EXPECT_EQ(level->items[k - 1]->getPosition(), kHome[k - 1]);
    }
}

TEST_F(Level1, ReleaseHalfwaySendsTheItemHomeAndTheHandBack) {
    game->advance(3.1);
    dropItem(1);
    game->advance(1.1);
    dropItem(2);
    game->advance(3.6);
    game->down(127, 206);
    game->step();
    EXPECT_FALSE(level->hintHand->isVisible());
    // This point is well short of the circle at (522, 336), so the item follows the finger without
    // being dropped.
    game->move(300, 260);
    game->step();
    EXPECT_EQ(level->items[2]->getPosition(), Vec2(300, 260));
    game->up(300, 260);
    game->step();
    EXPECT_EQ(level->items[2]->getPosition(), Vec2(127, 206));
    EXPECT_EQ(level->items[2]->getLocalZOrder(), 4);
    game->advance(0.12);
    EXPECT_TRUE(level->hintHand->isVisible());
    // The step stays on item 3's turn, so the child can try again.
    EXPECT_EQ(level->step(), Step::SecondDry);
}

TEST_F(Level1, StirCountsOnlyCrossingsOfTheLine) {
    playToStirring();
    Vec2 spoon = level->items[0]->getPosition();
    game->down(spoon.x, spoon.y);
    game->step();

    game->move(508, 289); // resting on the line swings nothing
    game->step();
    EXPECT_FLOAT_EQ(level->progressBar->getPercentage(), 0.0f);

    swing(true);
    swing(true); // same side again: still one swing
    EXPECT_FLOAT_EQ(level->progressBar->getPercentage(), 5.0f);
    // The spoon does not follow the finger while stirring: a finger at 480 puts it at x = 524, and
    // one at 540 puts it at x = 544.
    EXPECT_EQ(level->items[0]->getPosition(), Vec2(524, 289));
    swing(false);
    EXPECT_FLOAT_EQ(level->progressBar->getPercentage(), 10.0f);
    EXPECT_EQ(level->items[0]->getPosition(), Vec2(544, 289));

    // Lifting the finger keeps the progress; the next touch anywhere stirs on.
    game->up(540, 289);
    game->step();
    game->down(100, 100);
    game->step();
    swing(true);
    // The new touch and the swing after it add 5% between them, taking the bar from 10 to 15.
    EXPECT_FLOAT_EQ(level->progressBar->getPercentage(), 15.0f);
}

TEST_F(Level1, NextButtonAnswersOnlyOnceVisible) {
    game->advance(3.1);
    game->tap(1023, 594);
    // The same tap and wait lead to level_2 once the button is visible, so staying in level_1
    // shows that the hidden button ignored the tap.
    game->advance(0.6);
    EXPECT_EQ(game->sceneName(), "level_1");
}

} // namespace
