// Level 2 played the way a child plays it: eggs, sugar, butter and milk into the bowl, the
// mixer, the flour, the mixer again, then the next button.
#include "levels/level_2.h"

#include "LevelFixture.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "support/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ck::GameHarness;
using ck::Vec2;
using level_marks::ItemState;
using level_marks::kClear;
using level_marks::kMixStep;
using level_marks::kOpaque;
using Held = level_2::Held;
using Step = level_2::Step;

namespace {

// Where the hand starts for each step (the thing to pick) and where it points.
const Vec2 kEggStart[4] = {{194, 240}, {184, 205}, {273, 233}, {265, 200}};
const Vec2 kEggTarget{533, 297};
const Vec2 kSugar{324, 143};
const Vec2 kButter{777, 210};
const Vec2 kMilk{247, 298};
const Vec2 kMixer{895, 285};
const Vec2 kFlour{274, 300};
const Vec2 kItemTarget{527, 294};
const Vec2 kItemHome[5] = {{297, 197}, {847, 212}, {200, 312}, {843, 275}, {250, 310}};
const Vec2 kYolkSpot[4] = {{560, 183}, {586, 181}, {606, 180}, {577, 190}};

constexpr int kPassMoves = 340;

bool parked(const ck::Node* n) {
    return n->getPositionX() >= 9000 && n->getPositionY() >= 9000;
}

// These follow the recipe's own timings (hints, locks) and its move-only mixing, so they run
// with --strict-recipe; idle_child_test plays the level as it guides by default.
class Level2 : public leveltest::LevelFixture<level_2> {
protected:
    Level2() : LevelFixture(level_2_names::scene, false, true) {}

    int scenesEntered(const std::string& name) const {
        int n = 0;
        for (auto& e : game->events("scene"))
            if (e.value("name", "") == name) ++n;
        return n;
    }

    // From where the hand starts to where it points, as a finger would: twelve moves over
    // 0.4 s, then the finger lifts. Returns the time of the drop (-1 when nothing dropped).
    double dragAlong(Vec2 from, Vec2 to) {
        game->down(from.x, from.y);
        game->step();
        bool held = level->heldItem() != Held::Nothing;
        double dropped = -1;
        for (int i = 1; i <= 12; ++i) {
            float f = float(i) / 12;
            game->move(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
            game->step();
            if (held && dropped < 0 && level->heldItem() == Held::Nothing) dropped = game->time();
            game->step();
        }
        game->up(to.x, to.y);
        game->step();
        return dropped;
    }

    double dropEgg(int number) { return dragAlong(kEggStart[number - 1], kEggTarget); }

    // Waits until `seconds` after the moment `since` (a little more, to land past the frame).
    void waitUntil(double since, double seconds) {
        game->advance(since + seconds + 0.5 / 60 - game->time());
    }

    // The first hint comes 2 s after the level opens; each egg's hint 1.8 s after its drop,
    // the sugar's 2.8 s after the fourth egg.
    void playEggs() {
        game->advance(2.1);
        for (int n : {3, 1, 4, 2})
            waitUntil(dropEgg(n), n == 2 ? 2.8 : 1.8);
    }

    void playToMixing() {
        playEggs();
        waitUntil(dragAlong(kSugar, kItemTarget), 2.5);
        waitUntil(dragAlong(kButter, kItemTarget), 2.7);
        waitUntil(dragAlong(kMilk, kItemTarget), 4.0);
    }

    // Takes the mixer where it rests, where the hand shows it.
    void pickMixer() {
        game->down(kMixer.x, kMixer.y);
        game->step();
    }

    // `count` moves of the held mixer, one a frame: into the batter, then left and right.
    void stir(int count) {
        for (int i = 0; i < count; ++i) {
            if (!level->inBowlFlag)
                game->move(700, 400);
            else
                game->move(i % 2 ? 560 : 620, 380);
            game->step();
        }
    }

    void mixPass() {
        pickMixer();
        stir(kPassMoves + 1);
        game->up(600, 380);
        game->step();
    }

    void playToSecondPass() {
        playToMixing();
        mixPass();
        game->advance(1.5);
        waitUntil(dragAlong(kFlour, kItemTarget), 3.5);
    }
};

TEST_F(Level2, PlayedStartToFinish) {
    game->advance(1.6);
    EXPECT_EQ(level->bowlBack->getPosition(), Vec2(568, 220));
    EXPECT_EQ(level->bowlFront->getPosition(), Vec2(568, 220));
    game->advance(0.5);
    EXPECT_EQ(level->eggStand->getPosition(), Vec2(197, 223));
    EXPECT_EQ(level->eggs[2]->getPosition(), Vec2(245, 250));
    ASSERT_TRUE(level->hintHand->isVisible());
    EXPECT_EQ(level->step(), Step::Egg1);

    // The eggs in the order 3, 1, 4, 2; the hand then shows the lowest egg left on the stand.
    const int order[4] = {3, 1, 4, 2};
    const int handShows[3] = {1, 2, 2};
    double dropped = 0;
    for (int k = 0; k < 4; ++k) {
        int n = order[k];
        dropped = dropEgg(n);
        ASSERT_GT(dropped, 0) << "egg " << n;
        EXPECT_FALSE(level->eggs[n - 1]->isVisible()) << "egg " << n;
        EXPECT_TRUE(parked(level->dragEgg));
        EXPECT_EQ(level->recipeProgress, k + 1);
        EXPECT_EQ(level->yolks[n - 1]->getPosition(), kYolkSpot[n - 1]);
        if (k == 3) break;
        waitUntil(dropped, 1.8);
        EXPECT_TRUE(level->yolks[n - 1]->isVisible());
        EXPECT_TRUE(level->hintHand->isVisible());
        EXPECT_EQ(level->step(), Step(handShows[k])) << "after egg " << n;
        Vec2 off = level->hintHand->getPosition() - kEggStart[handShows[k] - 1];
        EXPECT_LT(off.length(), 20.0f) << "the hand starts at egg " << handShows[k];
    }
    EXPECT_EQ(game->audio().effectCount("egg break.mp3"), 3) << "the fourth cracks a moment later";

    // After the fourth egg: the stand leaves, the sugar is ready, butter and milk wait.
    waitUntil(dropped, 2.8);
    EXPECT_EQ(game->audio().effectCount("egg break.mp3"), 4);
    EXPECT_EQ(level->step(), Step::Sugar);
    EXPECT_TRUE(level->hintHand->isVisible());
    EXPECT_EQ(level->eggStand->getPosition(), Vec2(-197, 223));
    EXPECT_EQ(level->items[0]->getPosition(), kItemHome[0]);
    EXPECT_EQ(level->itemState(0), ItemState::Available);
    EXPECT_EQ(level->itemState(1), ItemState::Unavailable);
    EXPECT_EQ(level->itemState(2), ItemState::Unavailable);

    dropped = dragAlong(kSugar, kItemTarget);
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(level->itemState(0), ItemState::Unavailable);
    EXPECT_EQ(level->step(), Step::Butter);
    EXPECT_EQ(level->recipeProgress, 5);
    waitUntil(dropped, 0.8);
    EXPECT_TRUE(level->sugarStream->isActive()) << "sugar pours before the mixing";
    waitUntil(dropped, 2.5);
    EXPECT_EQ(level->itemState(1), ItemState::Available);
    EXPECT_EQ(level->items[1]->getPosition(), kItemHome[1]);
    EXPECT_EQ(level->items[2]->getPosition(), kItemHome[2]);

    dropped = dragAlong(kButter, kItemTarget);
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(game->audio().effectCount("cloth_in_bucket_put_sound.mp3"), 1);
    EXPECT_EQ(level->step(), Step::Milk);
    EXPECT_EQ(level->recipeProgress, 6);
    EXPECT_TRUE(level->butterMelt->isVisible());
    waitUntil(dropped, 2.7);
    EXPECT_EQ(level->itemState(2), ItemState::Available);

    dropped = dragAlong(kMilk, kItemTarget);
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(level->recipeProgress, 7);
    EXPECT_TRUE(level->batter[0]->isVisible());
    waitUntil(dropped, 4.0);
    EXPECT_EQ(game->audio().effectCount("Pouring Drink.mp3"), 1);
    EXPECT_EQ(level->step(), Step::Mixer);
    EXPECT_EQ(level->items[3]->getPosition(), kItemHome[3]);
    EXPECT_EQ(level->itemState(3), ItemState::Available);
    EXPECT_EQ(*level->batter[0]->imageName(), "Level_2_Milk_Ani_6.png");
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(level->batter[i]->getOpacity(), kClear) << "layer " << i;

    // First pass: 200 moves, a lift of the finger, 140 more fill the layers, the next one ends it.
    pickMixer();
    stir(200);
    game->up(600, 380);
    game->step();
    EXPECT_TRUE(parked(level->mixer));
    EXPECT_TRUE(level->items[3]->isVisible());
    EXPECT_EQ(level->batter[1]->getOpacity(), kOpaque);
    EXPECT_EQ(level->batter[2]->getOpacity(), kOpaque);
    EXPECT_EQ(level->batter[3]->getOpacity(), 30 * kMixStep);
    game->advance(0.5);
    pickMixer();
    ASSERT_EQ(level->heldItem(), Held::Mixer);
    stir(kPassMoves - 200);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(level->batter[i]->getOpacity(), kOpaque) << "layer " << i;
    EXPECT_EQ(level->heldItem(), Held::Mixer) << "full, but the pass ends only on the next move";
    stir(1);
    double passEnd = game->time();
    EXPECT_EQ(level->heldItem(), Held::Nothing);
    EXPECT_EQ(game->audio().lastEffect(), "particle_sparkle.mp3");
    EXPECT_TRUE(level->firstMixFlag);
    EXPECT_EQ(level->recipeProgress, 8);
    // The same finger goes on moving and lets go: nothing happens.
    game->move(580, 380);
    game->step();
    game->up(580, 380);
    game->step();
    EXPECT_TRUE(parked(level->mixer));
    EXPECT_EQ(level->heldItem(), Held::Nothing);

    // The flour.
    waitUntil(passEnd, 1.5);
    EXPECT_EQ(level->step(), Step::Flour);
    EXPECT_EQ(level->items[4]->getPosition(), kItemHome[4]);
    EXPECT_EQ(level->items[3]->getPosition(), Vec2(1500, 304)) << "the mixer left the screen";
    int flourSounds = game->audio().effectCount("add flour.mp3");
    dropped = dragAlong(kFlour, kItemTarget);
    ASSERT_GT(dropped, 0);
    EXPECT_EQ(level->recipeProgress, 9);
    EXPECT_FLOAT_EQ(level->items[4]->getScaleX(), -1.0f) << "the flour pours mirrored";
    waitUntil(dropped, 0.8);
    EXPECT_EQ(game->audio().effectCount("add flour.mp3"), flourSounds + 1);
    EXPECT_TRUE(level->flourStream->isActive());
    waitUntil(dropped, 3.5);
    EXPECT_EQ(level->step(), Step::Mixer);
    EXPECT_EQ(*level->batter[0]->imageName(), "mix_flor_Level_2_5.png");
    EXPECT_EQ(level->batter[1]->getOpacity(), kClear);
    EXPECT_EQ(level->items[3]->getPosition(), kItemHome[3]);

    // Second pass to the end of the level.
    int ads = adRequests();
    pickMixer();
    stir(kPassMoves);
    EXPECT_EQ(game->audio().effectCount("cheer.mp3"), 0);
    stir(1);
    EXPECT_EQ(game->audio().effectCount("cheer.mp3"), 1);
    EXPECT_TRUE(parked(level->mixer));
    // Input comes at the start of a frame: times run from there.
    double done = game->time() - GameHarness::kStep;
    game->up(600, 380);
    double adAt = -1, nextAt = -1;
    while (nextAt < 0 && game->time() < done + 3) {
        game->step();
        if (adAt < 0 && adRequests() > ads) adAt = game->time() - done;
        if (level->nextButton->isVisible()) nextAt = game->time() - done;
    }
    EXPECT_NEAR(adAt, 0.7, 0.5 / 60) << "interstitial 0.7 s after the batter is done";
    ASSERT_NEAR(nextAt, 1.4, 1.5 / 60) << "next button 1.4 s after the batter is done";
    EXPECT_EQ(adRequests(), ads + 1);

    game->tap(1023, 594);
    game->tap(1023, 594);
    EXPECT_EQ(game->audio().effectCount("tap button.mp3"), 1);
    game->advance(0.6);
    EXPECT_EQ(game->sceneName(), "level_3");
    EXPECT_EQ(scenesEntered("level_3"), 1);
}

TEST_F(Level2, NothingIsPickedBeforeTheFirstHint) {
    // The eggs slide in from 1.5 s to 2.0 s; the hint at 2.0 s unlocks them. The scene runs
    // from the start of the frame that enters it.
    auto entered = game->events("scene");
    ASSERT_FALSE(entered.empty());
    double start = entered.back().value("t", 0.0) - GameHarness::kStep;
    while (game->time() + 3 * GameHarness::kStep < start + 2.0 - 1e-6) {
        Vec2 at = level->eggs[0]->getPosition();
        game->down(at.x, at.y);
        game->step();
        EXPECT_EQ(level->heldItem(), Held::Nothing) << "picked at " << game->time() - start << " s";
        game->up(at.x, at.y);
        game->advance(2 * GameHarness::kStep);
    }
    EXPECT_TRUE(level->touchLock);
    EXPECT_FALSE(level->hintHand->isVisible());
    game->advance(start + 2.0 + 0.5 * GameHarness::kStep - game->time());
    EXPECT_FALSE(level->touchLock);
    game->step();
    ASSERT_TRUE(level->hintHand->isVisible());
    game->down(167, 255);
    game->step();
    EXPECT_EQ(level->heldItem(), Held::Egg1);
    EXPECT_FALSE(level->hintHand->isVisible()) << "a pick stops and hides the hand";
    EXPECT_TRUE(level->hintCircle->isVisible());
    EXPECT_EQ(game->audio().lastEffect(), "pimple pik.mp3");
}

TEST_F(Level2, ButterAndMilkOnlyInTheirTurnAndNeverAgain) {
    playEggs();
    game->advance(1.0); // butter and milk slide in behind the sugar
    auto triesToTake = [&](Vec2 at, const char* what) {
        game->down(at.x, at.y);
        game->step();
        EXPECT_EQ(level->heldItem(), Held::Nothing) << what << " was taken";
        game->move(kItemTarget.x, kItemTarget.y);
        game->step();
        game->up(kItemTarget.x, kItemTarget.y);
        game->step();
    };
    // On screen at their homes, but not their turn yet.
    triesToTake(kButter, "butter during the sugar step");
    triesToTake(kMilk, "milk during the sugar step");
    EXPECT_EQ(level->items[1]->getPosition(), kItemHome[1]);
    EXPECT_EQ(level->items[2]->getPosition(), kItemHome[2]);
    EXPECT_EQ(level->step(), Step::Sugar);

    double sugar = dragAlong(kSugar, kItemTarget);
    // The hand shows the butter at 2.0 s, the butter is ready only at 2.5 s.
    waitUntil(sugar, 2.0);
    EXPECT_TRUE(level->hintHand->isVisible());
    EXPECT_FALSE(level->touchLock);
    // The used sugar is still over the bowl, turning back: it cannot be taken again.
    triesToTake(level->items[0]->getPosition(), "the used sugar");
    triesToTake(kButter, "butter before 2.5 s");
    waitUntil(sugar, 2.5);
    triesToTake(kMilk, "milk during the butter step");
    double butter = dragAlong(kButter, kItemTarget);
    ASSERT_GT(butter, 0) << "the butter is taken at its turn";
    EXPECT_EQ(level->itemState(1), ItemState::Unavailable);
    // The milk is ready after 0.8 s, but picking stays locked until its hint at 2.7 s.
    waitUntil(butter, 0.8);
    EXPECT_EQ(level->itemState(2), ItemState::Available);
    triesToTake(kMilk, "milk before its hint");
    waitUntil(butter, 2.7);
    double milk = dragAlong(kMilk, kItemTarget);
    ASSERT_GT(milk, 0) << "the milk is taken at its turn";
    // Picking unlocks 4.0 s later while the used milk is still leaving the screen.
    waitUntil(milk, 4.0);
    EXPECT_FALSE(level->touchLock);
    EXPECT_GT(level->items[2]->getPositionX(), 50);
    triesToTake(level->items[2]->getPosition(), "the used milk");
    EXPECT_EQ(level->itemState(2), ItemState::Unavailable);
}

TEST_F(Level2, TheDropBoxReachesTwentyUnitsRightAndUpOnly) {
    game->advance(2.1);
    enum Edge { kLow, kMiddle, kHigh }; // left or lower edge, middle, right or upper edge
    struct Case {
        const char* what;
        Edge ex;
        float dx;
        Edge ey;
        float dy;
        bool drops;
    };
    // For each egg, fingers that must not drop, then one that drops.
    const std::vector<std::vector<Case>> perEgg = {
        {{"just beyond the right edge", kHigh, 0.5f, kMiddle, 0, false},
         {"20.5 below", kMiddle, 0, kLow, -20.5f, false},
         {"19.5 to the left", kLow, -19.5f, kMiddle, 0, true}},
        {{"just above the upper edge", kMiddle, 0, kHigh, 0.5f, false},
         {"20.5 to the left", kLow, -20.5f, kMiddle, 0, false},
         {"19.5 below", kMiddle, 0, kLow, -19.5f, true}},
        {{"just beyond the upper right corner", kHigh, 0.5f, kHigh, 0.5f, false},
         {"on the upper right corner", kHigh, 0, kHigh, 0, true}},
        {{"20.5 left and 20.5 below", kLow, -20.5f, kLow, -20.5f, false},
         {"19.5 left and 19.5 below", kLow, -19.5f, kLow, -19.5f, true}},
    };
    auto along = [](Edge e, float lo, float hi, float d) {
        return e == kLow ? lo + d : e == kHigh ? hi + d : (lo + hi) / 2;
    };
    for (int n = 1; n <= 4; ++n) {
        ASSERT_EQ(level->step(), Step(n));
        Vec2 at = kEggStart[n - 1];
        game->down(at.x, at.y);
        game->step();
        ASSERT_EQ(level->heldItem(), Held(n));
        for (const Case& c : perEgg[n - 1]) {
            // The circle pulses; input comes before this frame's actions, so it meets this box.
            ck::Rect box = level->hintCircle->getBoundingBox();
            game->move(along(c.ex, box.minX(), box.maxX(), c.dx),
                       along(c.ey, box.minY(), box.maxY(), c.dy));
            game->step();
            EXPECT_EQ(level->recipeProgress, c.drops ? n : n - 1) << "egg " << n << ": " << c.what;
            EXPECT_EQ(level->heldItem(), c.drops ? Held::Nothing : Held(n))
                << "egg " << n << ": " << c.what;
        }
        double dropped = game->time();
        game->up(kEggTarget.x, kEggTarget.y);
        waitUntil(dropped, 1.8);
    }
}

TEST_F(Level2, MixerMovesFreelyThenStaysInTheBowl) {
    playToMixing();
    pickMixer();
    EXPECT_TRUE(level->hintCircle->isVisible());
    // Above the rim, before the batter is reached, it draws in front of the bowl.
    game->move(900, 450);
    game->step();
    EXPECT_FALSE(level->items[3]->isVisible()) << "the resting mixer hides while held";
    EXPECT_EQ(level->mixer->getPosition(), Vec2(900, 450));
    EXPECT_EQ(level->mixer->getLocalZOrder(), 10);
    // Anywhere away from the batter changes nothing.
    game->move(300, 350);
    game->step();
    EXPECT_EQ(level->mixer->getLocalZOrder(), 2);
    EXPECT_EQ(level->mixProbe->getPosition(), Vec2(300, 200));
    EXPECT_FALSE(level->inBowlFlag);
    EXPECT_EQ(level->batter[1]->getOpacity(), kClear);
    EXPECT_TRUE(level->hintCircle->isVisible());

    game->move(578, 384); // the blades touch the batter
    game->step();
    EXPECT_TRUE(level->inBowlFlag);
    EXPECT_EQ(level->batter[1]->getOpacity(), kMixStep);
    EXPECT_EQ(level->yolks[0]->getOpacity(), kOpaque - kMixStep);
    EXPECT_FALSE(level->hintCircle->isVisible());

    struct Case {
        Vec2 finger, mixer, probe;
        bool mixes;
    };
    const Case cases[] = {
        {{500, 300}, {540, 343}, {465, 175}, true}, {{500, 420}, {540, 420}, {465, 270}, true},
        {{600, 250}, {600, 343}, {600, 175}, true}, {{600, 400}, {600, 400}, {600, 250}, true},
        {{800, 100}, {645, 343}, {570, 175}, true}, {{700, 500}, {645, 500}, {570, 350}, false},
        {{540, 318}, {540, 318}, {540, 168}, true}, {{645, 600}, {645, 600}, {645, 450}, false},
    };
    for (const Case& c : cases) {
        int before = level->batter[1]->getOpacity();
        game->move(c.finger.x, c.finger.y);
        game->step();
        EXPECT_EQ(level->mixer->getPosition(), c.mixer) << c.finger.x << ", " << c.finger.y;
        EXPECT_EQ(level->mixProbe->getPosition(), c.probe) << c.finger.x << ", " << c.finger.y;
        EXPECT_EQ(level->mixer->getLocalZOrder(), 2);
        EXPECT_EQ(level->batter[1]->getOpacity(), before + (c.mixes ? kMixStep : 0))
            << c.finger.x << ", " << c.finger.y;
    }

    // Let go: the mixer rests again, free on the next pick, progress kept.
    int kept = level->batter[1]->getOpacity();
    game->up(700, 500);
    game->step();
    EXPECT_FALSE(level->inBowlFlag);
    EXPECT_TRUE(parked(level->mixer));
    EXPECT_TRUE(level->items[3]->isVisible());
    EXPECT_EQ(level->items[3]->getPosition(), kItemHome[3]);
    pickMixer();
    EXPECT_EQ(level->heldItem(), Held::Nothing) << "picking unlocks 0.5 s after a release";
    game->advance(0.5);
    pickMixer();
    EXPECT_EQ(level->heldItem(), Held::Mixer);
    EXPECT_FALSE(level->hintHand->isVisible()) << "no hand after the mixer is let go";
    game->move(700, 500);
    game->step();
    EXPECT_EQ(level->mixer->getPosition(), Vec2(700, 500)) << "free again until the batter";
    EXPECT_EQ(level->batter[1]->getOpacity(), kept);
}

TEST_F(Level2, BlenderRestartsOnlyAfterItsTimeAndStopsOnRelease) {
    playToMixing();
    pickMixer();
    stir(1);
    ASSERT_EQ(game->audio().effectCount("blender.mp3"), 1);
    double first = game->time();
    std::vector<double> starts;
    for (int i = 0; i < 200; ++i) {
        int before = game->audio().effectCount("blender.mp3");
        stir(1);
        if (game->audio().effectCount("blender.mp3") > before)
            starts.push_back(game->time() - first);
    }
    ASSERT_FALSE(starts.empty());
    EXPECT_GE(starts[0], 3.05 - 1e-9);
    EXPECT_LT(starts[0], 3.05 + 2.0 / 60) << "restarted on the first move after 3.05 s";
    EXPECT_EQ(starts.size(), 1u);

    game->up(600, 380);
    game->step();
    EXPECT_EQ(game->audio().calls().back(), "stopAllEffects") << "a release stops it at once";
    EXPECT_FALSE(level->blenderFlag);
    game->advance(0.5);
    pickMixer();
    stir(1);
    EXPECT_EQ(game->audio().lastEffect(), "blender.mp3") << "a new grip starts it again";
}

TEST_F(Level2, UnderTheStrictRecipeOnlyMovesMix) {
    playToMixing();
    pickMixer();
    stir(1); // into the batter: the first step
    ASSERT_TRUE(level->inBowlFlag);
    int before = level->batter[1]->getOpacity();
    game->advance(1.0);
    EXPECT_EQ(level->batter[1]->getOpacity(), before) << "held still, the mixer does nothing";
    stir(2);
    EXPECT_EQ(level->batter[1]->getOpacity(), before + 2 * kMixStep);
}

TEST_F(Level2, SecondPassFadesOnlyTheFlour) {
    playToSecondPass();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(level->yolks[i]->getOpacity(), kClear) << "yolk " << i;
    ASSERT_EQ(level->butterMelt->getOpacity(), kClear);
    ASSERT_EQ(level->flourHeap->getOpacity(), kOpaque);
    pickMixer();
    for (int step = 1; step <= kPassMoves; ++step) {
        stir(1);
        if (step <= 85) {
            ASSERT_EQ(level->flourHeap->getOpacity(), kOpaque - kMixStep * step) << "step " << step;
        }
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(level->yolks[i]->getOpacity(), kClear) << "yolk " << i << " at step " << step;
        ASSERT_EQ(level->butterMelt->getOpacity(), kClear) << "step " << step;
    }
    EXPECT_EQ(level->batter[4]->getOpacity(), kOpaque);
    EXPECT_FALSE(level->nextButton->isVisible());
}

TEST_F(Level2, LettingGoPutsThingsBack) {
    game->advance(2.1);
    // An egg let go halfway returns to the stand; the hand returns 0.5 s later.
    dragAlong(kEggStart[0], {350, 270});
    EXPECT_TRUE(level->eggs[0]->isVisible());
    EXPECT_EQ(level->eggs[0]->getPosition(), Vec2(167, 255));
    EXPECT_TRUE(parked(level->dragEgg));
    EXPECT_FALSE(level->hintCircle->isVisible());
    EXPECT_EQ(level->recipeProgress, 0);
    game->advance(0.45);
    EXPECT_FALSE(level->hintHand->isVisible());
    game->advance(0.1);
    EXPECT_TRUE(level->hintHand->isVisible());

    for (int n = 1; n <= 4; ++n)
        waitUntil(dropEgg(n), n == 4 ? 2.8 : 1.8);
    // The sugar let go away from the bowl glides home in 0.2 s.
    dragAlong(kSugar, {420, 200});
    EXPECT_EQ(level->heldItem(), Held::Nothing);
    game->advance(0.2);
    EXPECT_EQ(level->items[0]->getPosition(), kItemHome[0]);
    game->advance(0.35);
    EXPECT_TRUE(level->hintHand->isVisible());
    EXPECT_EQ(level->step(), Step::Sugar);
}

TEST_F(Level2, TheDoneMixerCannotBeTakenAgain) {
    playToSecondPass();
    mixPass();
    ASSERT_EQ(game->audio().effectCount("cheer.mp3"), 1);
    // Picking is unlocked 0.5 s later while the mixer is still sliding off.
    game->advance(0.55);
    EXPECT_FALSE(level->touchLock);
    Vec2 at = level->items[3]->getPosition();
    ASSERT_LT(at.x, 1000);
    game->down(at.x, at.y);
    game->step();
    EXPECT_EQ(level->heldItem(), Held::Nothing);
    game->move(600, 380);
    game->step();
    game->up(600, 380);
    game->step();
    EXPECT_EQ(game->audio().effectCount("cheer.mp3"), 1);
    game->advance(1.0);
    EXPECT_EQ(adRequests(), 1);
}

} // namespace
