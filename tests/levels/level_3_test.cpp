// Level 3 played the way a child plays it: pour, mix, pour into the tray, bake, serve.
#include "levels/DryMixHeap.h"
#include "levels/level_3.h"

#include "LevelFixture.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "support/RunGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ck::GameHarness;
using ck::Vec2;
using level_marks::BowlState;
using level_marks::DoorState;
using level_marks::kClear;
using level_marks::kMixStep;
using level_marks::kOpaque;
using level_marks::SwitchState;
using level_marks::TrayPlace;
using level_marks::TrayState;
using Held = level_3::Held;
using Step = level_3::Step;

namespace {

// Where things rest, as the child sees them.
const Vec2 kSmallBowl{590, 255};
const Vec2 kBigBowl{256, 205};
const Vec2 kMixerIcon{680, 223};
const Vec2 kTrayHome{714, 224};
const Vec2 kTrayInOven{115, 458};
const Vec2 kDoor{113, 400};     // the shut door
const Vec2 kOpenDoor{140, 345}; // the open door, squashed to its bottom edge
const Vec2 kSwitch{185, 583};
const Vec2 kFirstCircle{265, 336}; // over the big bowl
const Vec2 kTrayCircle{713, 328};  // over the tray, for the second pour
// The circles are where a drag ends, not where the item comes to rest: a tray dropped here settles
// at kTrayInOven, and one dropped on kTrayOutCircle settles back at kTrayHome.
const Vec2 kOvenCircle{116, 451};
const Vec2 kTrayOutCircle{753, 228};
const Vec2 kPlateCircle{260, 280};

// Nodes out of play are moved far off screen instead of being hidden, so their visible flag says
// nothing. Both coordinates must pass 8000, which leaves room for the exact parking spot to differ
// from node to node.
bool parked(const ck::Node* n) {
    return n->getPositionX() > 8000 && n->getPositionY() > 8000;
}

// Shared fixture: small gestures at the bottom, then one method for each stage of the recipe, then
// playTo... methods that chain the stages. Each stage includes the wait that its animation and
// touch lock need, so the stages must run in recipe order for the next touch to be accepted.
class Level3 : public leveltest::LevelFixture<level_3> {
protected:
    // The flag is handed on to LevelFixture. False keeps the default guidance; Level3Recipe passes
    // true to get the recipe's own hints.
    explicit Level3(bool strictRecipe = false)
        : LevelFixture(level_3_names::scene, true, strictRecipe) {}

    int effects(const std::string& file) const { return game->audio().effectCount(file); }

    // Door, switch and tray are checked together because one action often changes several of them.
    // EXPECT is used so that a wrong door still lets the other two be reported, and `phase` tells
    // which call failed.
    void expectOven(DoorState door, SwitchState sw, TrayState tray, const char* phase) const {
        EXPECT_EQ(level->doorState(), door) << phase << ": door";
        EXPECT_EQ(level->switchState(), sw) << phase << ": switch";
        EXPECT_EQ(level->trayState(), tray) << phase << ": tray";
    }

    // The hand is showing and somewhere on its glide from `start` to `end`.
    void expectHandOn(Vec2 start, Vec2 end, const char* phase) const {
        // An ASSERT in a helper returns from the helper alone, so a hidden hand skips the geometry
        // below but the calling test goes on.
        ASSERT_TRUE(level->hintHand->isVisible()) << phase;
        Vec2 h = level->hintHand->getPosition();
        float dx = end.x - start.x, dy = end.y - start.y;
        // Cross product: divided by the length of the path it gives the distance from the line in
        // points. From (680, 223) to (280, 232) the midpoint (480, 227.5) gives -400 * 4.5 - 9 *
        // -200 = 0. `start` and `end` must differ, or the division is by zero.
        float cross = dx * (h.y - start.y) - dy * (h.x - start.x);
        // Dot product, left undivided: it runs from 0 at `start` to len2 at `end`. For the same
        // path len2 is 160081 and the midpoint gives 80040.5, half of it.
        float along = dx * (h.x - start.x) + dy * (h.y - start.y);
        float len2 = dx * dx + dy * dy;
        EXPECT_NEAR(cross / std::sqrt(len2), 0.0f, 0.5f) << phase << ": off the line";
        EXPECT_GE(along, -0.5f) << phase;
        EXPECT_LE(along, len2 + 0.5f) << phase;
    }

    void drag(Vec2 from, Vec2 to) {
        game->drag(from.x, from.y, to.x, to.y, 12, 0.4);
        // One more frame, so that the checks after a drag read the level once it has handled that
        // frame.
        game->step();
    }

    // One move of a finger circling inside the bowl; every such move reaches the batter.
    void swirl(int i) {
        // Each index turns the finger 0.35 rad, about 17 points along a circle of radius 50. That
        // keeps x within 225 to 325 and y within 290 to 390, where the rim limits leave the mixer
        // under the finger.
        double a = i * 0.35;
        game->move(float(275 + 50 * std::cos(a)), float(340 + 50 * std::sin(a)));
        game->step();
    }

    // Leaves the finger down. The caller must go on with moves and lift it with up() before the
    // next touch.
    void pickMixer() {
        game->down(kMixerIcon.x, kMixerIcon.y);
        game->step();
    }

    // Picks the mixer and makes `moves` qualifying moves (the first one carries it in).
    void mix(int moves) {
        // The finger is still down on return, so a test can add single swirls and look at the
        // level between them.
        pickMixer();
        for (int i = 0; i < moves; ++i)
            swirl(i);
    }

    // --- The recipe, step by step ------------------------------------------------------------
    void pourSmallBowl() {
        // Gets past the opening touch lock; a drag begun earlier is ignored, as
        // NoTouchActsDuringTheFirstTwoSeconds shows.
        game->advance(2.1);
        drag(kSmallBowl, kFirstCircle);
        game->advance(4.6); // the mixer slides in and the hand points at it
    }
    void mixToTheEnd() {
        // Five batter layers take 85 moves each, 425 together. It takes one more move, the 426th,
        // to find the last layer full and end the mixing.
        mix(426);
        // The level has already let go of the mixer by now, but the simulated finger is still down
        // and must be lifted before the bowl can be dragged.
        game->up(275, 340);
        game->step();
        game->advance(1.6); // the tray slides in; the hand asks for the pour
    }
    void pourIntoTray() {
        drag(kBigBowl, kTrayCircle);
        game->advance(4.6);
    }
    void tapAndWait(Vec2 p, double seconds) {
        game->tap(p.x, p.y);
        game->advance(seconds);
    }
    void openDoor() { tapAndWait(kDoor, 0.6); }
    // Needs the open door: the tray is not pickable until then. The wait covers the tray settling
    // in the oven.
    void trayIn() {
        drag(kTrayHome, kOvenCircle);
        game->advance(1.1);
    }
    // An open door is squashed to a fifth of its height at its bottom edge, so the tap aims lower
    // than the one that opens it.
    void closeDoor() { tapAndWait(kOpenDoor, 0.6); }
    // Waits past the end of the oven hum at 5.7 s and the touch lock that follows, so that
    // switchOff() can come straight after.
    void switchOn() { tapAndWait(kSwitch, 6.3); }
    void switchOff() { tapAndWait(kSwitch, 1.1); }
    void trayOut() {
        drag(kTrayInOven, kTrayOutCircle);
        game->advance(1.1);
    }
    // Does not wait, so a test can check what happens at the drop itself before letting time run.
    void serve() { drag(kTrayHome, kPlateCircle); }

    void playToMixed() {
        pourSmallBowl();
        mixToTheEnd();
    }
    void playToBakeable() {
        playToMixed();
        pourIntoTray();
        openDoor();
        trayIn();
        closeDoor();
    }
    // Ends with the door open for the second time and the baked tray still inside; trayOut() is
    // the next stage. The switch has to go off first, since the door does not answer while the
    // oven is baking.
    void playToBaked() {
        playToBakeable();
        switchOn();
        switchOff();
        openDoor();
    }
};

// The recipe's own hints, row by row (the default guidance has its own test).
class Level3Recipe : public Level3 {
protected:
    Level3Recipe() : Level3(true) {}
};

// One long run, because each stage needs the state left by the one before. After nearly every
// action it checks the step, the oven's three states and the hand, so a failure names the stage
// where the level first went astray.
TEST_F(Level3Recipe, PlayedStartToFinish) {
    expectOven(DoorState::ShutDead, SwitchState::Dead, TrayState::Dead, "set-up");
    EXPECT_EQ(level->trayPlace(), TrayPlace::NeverIn);
    EXPECT_FALSE(level->batter[4]->isVisible());
    // The last batter layer starts hidden but opaque, because it has two jobs: it first shows the
    // pour into the big bowl, and is then cleared to be faded in as the fifth mixing layer.
    EXPECT_EQ(level->batter[4]->getOpacity(), kOpaque);

    // The small bowl into the big bowl.
    game->advance(2.1);
    EXPECT_EQ(level->bowlBack->getPosition(), kBigBowl);
    EXPECT_EQ(level->smallBowl->getPosition(), kSmallBowl);
    expectHandOn({614, 250}, {282, 271}, "small bowl");
    drag(kSmallBowl, kFirstCircle);
    EXPECT_EQ(level->step(), Step::Mixing);
    EXPECT_EQ(level->smallBowlState(), BowlState::Dead);
    EXPECT_FALSE(level->hintCircle->isVisible());
    // This 1.3 s and the 3.3 s below add up to the 4.6 s of pourSmallBowl(). The wait is split to
    // catch the stream while it is still running.
    game->advance(1.3);
    EXPECT_EQ(effects("Pouring Drink.mp3"), 1);
    EXPECT_TRUE(level->pourStream->isVisible());
    EXPECT_TRUE(level->batter[4]->isVisible());
    game->advance(3.3);
    EXPECT_EQ(level->mixerItem->getPosition(), kMixerIcon);
    expectHandOn({680, 223}, {280, 232}, "mixer");
    EXPECT_EQ(effects("particle1.mp3"), 1);
    EXPECT_FALSE(level->pourStream->isVisible());
    // The pour plays its pictures on this layer, from frame 1 at set-up to frame 6 here.
    EXPECT_EQ(*level->batter[4]->imageName(), "Level_2_Butter_Ani_6.png");

    // Mixing.
    expectOven(DoorState::ShutDead, SwitchState::Dead, TrayState::Dead, "mixing");
    mixToTheEnd();
    EXPECT_EQ(level->step(), Step::TrayPour);
    EXPECT_EQ(effects("particle_sparkle.mp3"), 1);
    EXPECT_TRUE(parked(level->bowlFront));
    EXPECT_TRUE(parked(level->mixer));
    EXPECT_EQ(level->tray->getPosition(), kTrayHome);
    EXPECT_EQ(level->bowlState(), BowlState::Pickable);
    // The loop stops before batter[4]: the first four layers are cleared once mixed, and the fifth
    // stays as the finished batter that is poured into the tray.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(level->batter[i]->getOpacity(), kClear) << i;
    expectOven(DoorState::ShutReady, SwitchState::Dead, TrayState::Dead, "after mixing");
    expectHandOn({270, 241}, {740, 227}, "big bowl");

    // The big bowl into the tray.
    drag(kBigBowl, kTrayCircle);
    // The step moves on as soon as the bowl reaches the circle, while the pour itself is still
    // playing. The scales are therefore checked after the wait.
    EXPECT_EQ(level->step(), Step::OpenDoor);
    EXPECT_EQ(level->bowlState(), BowlState::Dead);
    game->advance(4.6);
    // The batter passes from bowl to tray by scale: the tray's grows from 0 to 1 as the bowl's
    // shrinks from 1 to 0.
    EXPECT_FLOAT_EQ(level->trayBatter->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(level->batter[4]->getScaleX(), 0.0f);
    EXPECT_EQ(level->hintCircle->getPosition(), kOvenCircle) << "the hint for the door";
    expectOven(DoorState::ShutReady, SwitchState::Dead, TrayState::Dead, "pour done, door to open");
    expectHandOn({145, 480}, {140, 338}, "open the door");

    openDoor();
    EXPECT_EQ(level->step(), Step::TrayIn);
    EXPECT_EQ(effects("open_oven.mp3"), 1);
    EXPECT_FLOAT_EQ(level->ovenDoor->getScaleY(), 0.2f);
    expectOven(DoorState::Open, SwitchState::Dead, TrayState::Pickable, "door open");
    expectHandOn({722, 223}, {126, 407}, "tray in");

    trayIn();
    EXPECT_EQ(level->step(), Step::CloseDoor);
    EXPECT_EQ(level->trayPlace(), TrayPlace::Inside);
    EXPECT_EQ(level->tray->getPosition(), kTrayInOven);
    EXPECT_FLOAT_EQ(level->tray->getScaleX(), 0.5f);
    expectOven(DoorState::OpenWithTray, SwitchState::Dead, TrayState::InOven, "tray inside");
    expectHandOn({140, 338}, {145, 480}, "close the door");

    closeDoor();
    EXPECT_EQ(level->step(), Step::SwitchOn);
    // The door is built at z 0. Shut with the tray inside it must stand at 6, which draws it over
    // siblings with a lower z.
    EXPECT_EQ(level->ovenDoor->getLocalZOrder(), 6);
    EXPECT_FLOAT_EQ(level->ovenDoor->getScaleY(), 1.0f);
    expectOven(DoorState::ShutDead, SwitchState::Ready, TrayState::InOven, "door shut, oven ready");
    // For a tap the hand blinks on the spot instead of gliding, so the exact position and a
    // running action are checked in place of expectHandOn.
    EXPECT_EQ(level->hintHand->getPosition(), Vec2(195, 565)) << "the hand blinks at the switch";
    EXPECT_GT(level->hintHand->runningActionCount(), 0);

    // A bare tap instead of switchOn(), so the pictures and the steam can be checked as baking
    // begins. The 6.3 s wait follows below.
    game->tap(kSwitch.x, kSwitch.y);
    EXPECT_EQ(level->step(), Step::SwitchOff);
    EXPECT_EQ(*level->ovenSwitch->imageName(), "ovan_On.png");
    EXPECT_EQ(*level->trayBatter->imageName(), "plate_mix_1.png");
    EXPECT_TRUE(level->steam->isActive());
    expectOven(DoorState::ShutDead, SwitchState::Baking, TrayState::InOven, "baking");
    game->advance(6.3);
    EXPECT_EQ(level->hintHand->getPosition(), Vec2(195, 565)) << "the hand blinks at the switch";
    EXPECT_EQ(level->hintCircle->getPosition(), kTrayOutCircle);

    switchOff();
    EXPECT_EQ(level->step(), Step::OpenDoorAgain);
    EXPECT_EQ(*level->ovenSwitch->imageName(), "ovan_off.png");
    expectOven(DoorState::ShutReady, SwitchState::Done, TrayState::InOven, "switched off");
    expectHandOn({145, 480}, {140, 338}, "open the door again");

    openDoor();
    EXPECT_EQ(level->step(), Step::TrayOut);
    expectOven(DoorState::Open, SwitchState::Done, TrayState::Pickable,
               "door open, tray to take out");
    expectHandOn({126, 407}, {722, 223}, "tray out");

    trayOut();
    EXPECT_EQ(level->step(), Step::Serve);
    EXPECT_EQ(level->trayPlace(), TrayPlace::Outside);
    EXPECT_EQ(level->tray->getPosition(), kTrayHome);
    EXPECT_FLOAT_EQ(level->tray->getScaleX(), 1.0f);
    EXPECT_EQ(level->servingPlate->getPosition(), Vec2(260, 210));
    EXPECT_FALSE(level->steam->isActive());
    expectOven(DoorState::Open, SwitchState::Done, TrayState::Out, "tray out");
    expectHandOn({722, 223}, {268, 221}, "serve");

    // Serving.
    int cheers = effects("cheer.mp3");
    int ads = adRequests();
    serve();
    EXPECT_EQ(effects("cheer.mp3"), cheers + 1);
    EXPECT_FALSE(level->trayBatter->isVisible());
    // The ad request has come by 0.75 s, with the next button still hidden; the button shows by
    // 1.45 s, the sum of both waits.
    game->advance(0.75);
    EXPECT_EQ(level->cupcakes->getPosition(), Vec2(247, 224));
    EXPECT_EQ(adRequests(), ads + 1);
    EXPECT_FALSE(level->nextButton->isVisible());
    game->advance(0.7);
    EXPECT_TRUE(level->nextButton->isVisible());
    expectOven(DoorState::Open, SwitchState::Done, TrayState::Out, "complete");

    int taps = effects("tap button.mp3");
    game->tap(1023, 594);
    game->tap(1023, 594);
    EXPECT_EQ(effects("tap button.mp3"), taps + 1) << "the first tap disables the touches";
    game->advance(0.6);
    EXPECT_EQ(game->sceneName(), "level_4");
}

TEST_F(Level3, NodesStandInTheirParentsOwnSpace) {
    // The layer's own nodes at z 0 draw in the order they were made.
    std::vector<std::string> flat;
    // Children with another z are left out, since z decides their drawing order before the order
    // of creation does. Adding or moving a z 0 node in the scene means changing this list too.
    for (ck::Node* n : level->getChildren())
        if (n->getLocalZOrder() == 0) flat.push_back(n->getName());
    const std::vector<std::string> expected = {
        "background",   "itemPanel[0]", "itemPanel[1]", "itemPanel[2]", "itemPanel[3]",
        "itemPanel[4]", "ovenBody",     "ovenLamp",     "ovenDial",     "ovenDoor",
        "ovenSwitch",   "shelf",        "bowlBack",     "smallBowl"};
    EXPECT_EQ(flat, expected);

    // Positions are in the parent's own space, so a child created under the wrong parent fails
    // even if it looks right on screen. The tray's batter starts at scale 0 because the tray is
    // empty.
    struct Child {
        const char* name;
        ck::Node* parent;
        Vec2 position;
        float scale;
        int z;
    };
    const Child children[] = {
        {"flourHeap", level->bowlBack, {147, 80}, dry_mix_heap::kFinalScale, 2},
        {"batter[0]", level->bowlBack, {200, 130}, 1, 2},
        {"batter[4]", level->bowlBack, {200, 130}, 1, 2},
        {"bowlRim", level->bowlBack, {190, 115}, 1, 3},
        {"smallBowlBatter", level->smallBowl, {170, 100}, 1, 3},
        {"smallBowlRim", level->smallBowl, {165, 100}, 1, 3},
        {"trayBatter", level->tray, {148, 59}, 0, 5},
        {"steam", level->tray, {150, 50}, 1, 5},
    };
    for (const Child& c : children) {
        ck::Node* n = game->find(c.name);
        // ASSERT, not EXPECT: the lines below would follow a null pointer.
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_EQ(n->getParent(), c.parent) << c.name;
        EXPECT_EQ(n->getPosition(), c.position) << c.name;
        EXPECT_FLOAT_EQ(n->getScaleX(), c.scale) << c.name;
        EXPECT_EQ(n->getLocalZOrder(), c.z) << c.name;
    }
    EXPECT_EQ(level->flourHeap->getAnchorPoint(), Vec2(0.5f, 0.2f));
    // Anchored at the middle of its bottom edge, the door shrinks downwards when its y scale drops
    // to 0.2 on opening.
    EXPECT_EQ(level->ovenDoor->getAnchorPoint(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(*level->batter[4]->imageName(), "Level_2_Butter_Ani_1.png");
    EXPECT_EQ(level->pourStream->getColor(), (ck::Color3B{250, 177, 71}));
    EXPECT_FLOAT_EQ(level->pourStream->getScaleX(), -1.0f);
    EXPECT_EQ(level->mixProbe->getLocalZOrder(), -10);
    EXPECT_TRUE(parked(level->mixer));
    EXPECT_TRUE(parked(level->cupcakes));
    EXPECT_TRUE(parked(level->hintHand));
}

TEST_F(Level3, NoTouchActsDuringTheFirstTwoSeconds) {
    game->advance(1.7); // the bowls are in place, the touch lock still holds
    ASSERT_EQ(level->smallBowl->getPosition(), kSmallBowl);
    drag(kSmallBowl, kFirstCircle);
    EXPECT_EQ(level->step(), Step::SmallBowlPour);
    EXPECT_EQ(level->smallBowl->getPosition(), kSmallBowl);
    EXPECT_EQ(effects("pimple pik.mp3"), 0);

    // 1.7 s plus 0.35 s is already past two seconds, whatever time the ignored drag took, so the
    // same drag must now work.
    game->advance(0.35);
    drag(kSmallBowl, kFirstCircle);
    EXPECT_EQ(level->step(), Step::Mixing);
}

TEST_F(Level3, DoorAndSwitchAreDeadBeforeMixingEnds) {
    struct Moment {
        const char* name;
        double wait;
    };
    // Both rows run on the same level, so their order matters. A wait of 0 means that the first
    // pour is played instead of just letting time pass.
    const Moment moments[] = {{"before the first pour", 2.1}, {"while the mixer waits", 0}};
    for (const Moment& m : moments) {
        if (m.wait > 0)
            game->advance(m.wait);
        else
            pourSmallBowl();
        game->tap(kDoor.x, kDoor.y);
        game->tap(kSwitch.x, kSwitch.y);
        EXPECT_EQ(effects("open_oven.mp3"), 0) << m.name;
        EXPECT_EQ(effects("Microwave-.mp3"), 0) << m.name;
        expectOven(DoorState::ShutDead, SwitchState::Dead, TrayState::Dead, m.name);
        EXPECT_EQ(level->heldItem(), Held::Nothing) << m.name;
    }
    // The big bowl is not pickable before mixing has ended.
    EXPECT_EQ(level->bowlState(), BowlState::Dead);
    drag(kBigBowl, kTrayCircle);
    EXPECT_EQ(level->bowlBack->getPosition(), kBigBowl);
    EXPECT_EQ(level->step(), Step::Mixing);
}

// The moves are split as 200, then 224, then 1 and 1, to look at the level just before the last
// layer fills, when it fills and when mixing ends.
TEST_F(Level3, MixingTakes425MovesAndTheMixerRestartsFreeAfterARelease) {
    pourSmallBowl();
    mix(200);
    EXPECT_EQ(level->batter[0]->getOpacity(), kOpaque);
    EXPECT_EQ(level->batter[1]->getOpacity(), kOpaque);
    // 200 moves fill two layers of 85 and leave 30 for the third.
    EXPECT_EQ(level->batter[2]->getOpacity(), 30 * kMixStep);
    EXPECT_EQ(level->flourHeap->getOpacity(), kClear);
    EXPECT_EQ(level->smallBowlBatter->getOpacity(), kClear);
    EXPECT_EQ(level->batter[4]->getOpacity(), kClear);
    EXPECT_FALSE(level->mixerItem->isVisible());
    EXPECT_EQ(effects("blender.mp3"), 2) << "the mixer sound starts again after 3.05 s";

    game->up(275, 340);
    game->step();
    EXPECT_TRUE(parked(level->mixer));
    EXPECT_TRUE(level->mixerItem->isVisible());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    game->advance(0.6);

    // Free again: the mixer follows the finger well outside the bowl.
    pickMixer();
    game->move(600, 450);
    game->step();
    EXPECT_EQ(level->mixer->getPosition(), Vec2(600, 450));
    EXPECT_EQ(level->mixer->getLocalZOrder(), 10) << "above y = 400 it is drawn in front";
    // The probe hangs 150 points below the mixer: 450 - 150 = 300. The move out here adds nothing
    // to the batter.
    EXPECT_EQ(level->mixProbe->getPosition(), Vec2(600, 300));
    EXPECT_EQ(level->batter[2]->getOpacity(), 30 * kMixStep) << "the progress was kept";

    // 200 + 224 = 424 moves, which is four full layers of 85 and 84 steps of the fifth, one short
    // of opaque.
    for (int i = 0; i < 224; ++i)
        swirl(i);
    EXPECT_EQ(level->batter[3]->getOpacity(), kOpaque);
    EXPECT_EQ(level->batter[4]->getOpacity(), kOpaque - kMixStep);
    swirl(0); // the 425th
    EXPECT_EQ(level->batter[4]->getOpacity(), kOpaque);
    EXPECT_EQ(level->step(), Step::Mixing);
    EXPECT_EQ(level->heldItem(), Held::Mixer);
    EXPECT_EQ(effects("particle_sparkle.mp3"), 0);

    // Filling the last layer does not end the mixing; the next move does. It also makes the level
    // drop the mixer while the finger is still down.
    swirl(1); // the 426th ends the mixing
    EXPECT_EQ(level->step(), Step::TrayPour);
    EXPECT_EQ(level->heldItem(), Held::Nothing);
    EXPECT_EQ(effects("particle_sparkle.mp3"), 1);
    EXPECT_EQ(level->doorState(), DoorState::ShutReady);
    EXPECT_EQ(level->bowlState(), BowlState::Pickable);
    EXPECT_EQ(level->pourStream->getPosition(), Vec2(683, 320));
    EXPECT_EQ(level->hintCircle->getPosition(), kTrayCircle);
}

TEST_F(Level3, MixerStaysInsideTheRimOnceInTheBowl) {
    pourSmallBowl();
    pickMixer();
    game->move(256, 350); // carried in
    game->step();
    // Confirms that the mixer counts as inside the bowl. Before that it follows the finger freely
    // and the limits below would not apply.
    ASSERT_EQ(level->batter[0]->getOpacity(), kMixStep);

    struct Case {
        Vec2 finger, mixer, probe;
        bool mixes;
    };
    // At finger y 250 the mixer is raised by 100 and x is left alone from 210 to 370. Finger (400,
    // 250) puts the mixer at (300, 350), 100 further left, and the probe at x 70, where it still
    // mixes; past the left edge the probe goes to x 10 and nothing is mixed. The probe stays 150
    // below the mixer throughout.
    const Case cases[] = {
        {{150, 250}, {200, 350}, {10, 200}, false}, {{210, 250}, {210, 350}, {210, 200}, true},
        {{370, 250}, {370, 350}, {370, 200}, true}, {{400, 250}, {300, 350}, {70, 200}, true},
        {{100, 300}, {170, 300}, {10, 150}, false}, {{250, 285}, {250, 285}, {250, 135}, true},
        {{380, 330}, {380, 330}, {380, 180}, true}, {{420, 330}, {360, 330}, {70, 180}, true},
    };
    for (const Case& c : cases) {
        // Measured anew for each row, because the opacity adds up. Carrying in and the six mixing
        // rows make 7 steps, far from the 85 that fill batter[0], so a step still shows on this
        // layer.
        int before = level->batter[0]->getOpacity();
        game->move(c.finger.x, c.finger.y);
        game->step();
        EXPECT_EQ(level->mixer->getPosition(), c.mixer) << c.finger.x << ", " << c.finger.y;
        EXPECT_EQ(level->mixProbe->getPosition(), c.probe) << c.finger.x << ", " << c.finger.y;
        EXPECT_EQ(level->batter[0]->getOpacity() - before, c.mixes ? kMixStep : 0)
            << c.finger.x << ", " << c.finger.y;
    }
}

TEST_F(Level3, PourAndDoorAreBothPossibleOnceMixedAndTheHandAsksForThePour) {
    playToMixed();
    EXPECT_EQ(level->step(), Step::TrayPour);
    EXPECT_TRUE(level->hintHand->isVisible());
    EXPECT_EQ(level->bowlState(), BowlState::Pickable);
    // Opens the door ahead of the pour that the hand asks for. The tray becomes pickable through
    // the open door alone, even with no batter in it.
    game->tap(kDoor.x, kDoor.y);
    EXPECT_EQ(level->doorState(), DoorState::Open);
    EXPECT_EQ(level->trayState(), TrayState::Pickable);
}

TEST_F(Level3, TheDoorStaysShutWhileBaking) {
    playToBakeable();
    game->tap(kSwitch.x, kSwitch.y);
    EXPECT_EQ(game->audio().loopingEffects(), std::vector<std::string>{"Microwave-.mp3"});

    // Locked at first, then unlocked by the hint: the door answers neither time.
    game->advance(3.0);
    game->tap(kDoor.x, kDoor.y);
    game->advance(2.6); // 5.6 s after switching on
    EXPECT_EQ(game->audio().loopingEffects(), std::vector<std::string>{"Microwave-.mp3"});
    game->advance(0.15);
    EXPECT_TRUE(game->audio().loopingEffects().empty()) << "the oven hum stops after 5.7 s";
    game->advance(0.6);
    // Without this check the refused tap below could be the touch lock's doing. With the lock
    // open, it has to be the door's own state that turns the tap away.
    ASSERT_FALSE(level->touchLock);
    game->tap(kDoor.x, kDoor.y);
    EXPECT_EQ(effects("open_oven.mp3"), 2) << "only the opening and the closing so far";
    expectOven(DoorState::ShutDead, SwitchState::Baking, TrayState::InOven, "baking");
    EXPECT_EQ(level->step(), Step::SwitchOff);

    switchOff();
    openDoor();
    expectOven(DoorState::Open, SwitchState::Done, TrayState::Pickable, "switched off and opened");
}

// Where the game stands when a release case starts.
enum class Phase { SmallBowlReady, Mixed, DoorOpen, TrayToTakeOut, CupcakesToServe };

// One item picked up and let go in the wrong place. `name` is also the node name used to look the
// item up, `from` is where it is grabbed, and `away` must lie clear of the drop circle, or the
// release would count as a delivery.
struct ReleaseCase {
    const char* name;
    Phase phase;
    Vec2 from, away, home;
    int z; // the local z-order after the release, -1 when not set by it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ReleaseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.name;
}

class Level3Release : public Level3, public ::testing::WithParamInterface<ReleaseCase> {
protected:
    // Stops at a moment when the item of the case can be picked and the hand is showing. A new
    // Phase needs its own branch here, since an unknown one would play nothing.
    void playTo(Phase phase) {
        switch (phase) {
        case Phase::SmallBowlReady:
            game->advance(2.1);
            break;
        case Phase::Mixed:
            playToMixed();
            break;
        case Phase::DoorOpen:
            playToMixed();
            pourIntoTray();
            openDoor();
            break;
        case Phase::TrayToTakeOut:
            playToBaked();
            break;
        case Phase::CupcakesToServe:
            playToBaked();
            trayOut();
            break;
        }
    }
};

TEST_P(Level3Release, GoesBackAndTheHandReturnsHalfASecondLater) {
    const ReleaseCase& c = GetParam();
    playTo(c.phase);
    // Remembered so that the last check can prove that a failed delivery leaves the recipe where
    // it was.
    Step step = level->step();
    game->down(c.from.x, c.from.y);
    game->step();
    // If the pick itself failed, the item would still be at home and the checks below would pass
    // without testing a release.
    ASSERT_NE(level->heldItem(), Held::Nothing) << "nothing was picked";
    EXPECT_FALSE(level->hintHand->isVisible());
    game->move(c.away.x, c.away.y);
    game->step();
    game->up(c.away.x, c.away.y);
    game->step();
    EXPECT_EQ(level->heldItem(), Held::Nothing);
    EXPECT_FALSE(level->hintCircle->isVisible());

    // 0.25 s and the later 0.3 s fall on either side of the half second after which the hand
    // returns.
    game->advance(0.25);
    // The cupcakes are dragged from the tray but have no resting place of their own: let go, they
    // are parked again and the batter shows in the tray. That is why their row leaves `home`
    // empty.
    if (c.phase == Phase::CupcakesToServe) {
        EXPECT_TRUE(parked(level->cupcakes));
        EXPECT_TRUE(level->trayBatter->isVisible());
    } else {
        ck::Node* held = game->find(c.name);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->getPosition(), c.home);
        if (c.z >= 0) {
            EXPECT_EQ(held->getLocalZOrder(), c.z);
        }
    }
    EXPECT_FALSE(level->hintHand->isVisible()) << "not before 0.5 s";
    game->advance(0.3);
    EXPECT_TRUE(level->hintHand->isVisible());
    EXPECT_EQ(level->step(), step);
}

const ReleaseCase kReleaseCases[] = {
    {"smallBowl", Phase::SmallBowlReady, kSmallBowl, {480, 420}, kSmallBowl, 1},
    {"bowlBack", Phase::Mixed, kBigBowl, {480, 420}, kBigBowl, 2},
    {"tray", Phase::DoorOpen, kTrayHome, {450, 350}, kTrayHome, -1},
    {"tray", Phase::TrayToTakeOut, kTrayInOven, {420, 380}, kTrayInOven, -1},
    {"cupcakes", Phase::CupcakesToServe, kTrayHome, {500, 420}, {}, -1},
};

// The tray appears in two rows, and test names must be unique, so the row's own name cannot be
// used. Names are matched by index: a row added to or moved in kReleaseCases needs the same change
// here, or the lookup gives the wrong name or runs past the array.
std::string releaseCaseName(const ::testing::TestParamInfo<ReleaseCase>& info) {
    static const char* names[] = {"SmallBowl", "BigBowl", "TrayOnItsWayIn", "TrayOnItsWayOut",
                                  "Cupcakes"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Level3, Level3Release, ::testing::ValuesIn(kReleaseCases),
                         releaseCaseName);

} // namespace
