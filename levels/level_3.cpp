#include "levels/level_3.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "app/SceneFactory.h"
#include "engine/audio/AudioEngine.h"
#include "levels/DryMixHeap.h"
#include "levels/level_4.h"

#include <cstdio>
#include <iterator>
#include <optional>

using namespace ck;

namespace {
using level_marks::BowlState;
using level_marks::DoorState;
using level_marks::isFull;
using level_marks::kClear;
using level_marks::kOpaque;
using level_marks::setMark;
using level_marks::setTagMark;
using level_marks::SwitchState;
using level_marks::TrayPlace;
using level_marks::TrayState;

const Vec2 kBigBowlHome{256, 205};
const Vec2 kSmallBowlHome{590, 255};
const Vec2 kMixerItemHome{1500, 304};
const Vec2 kTrayHome{714, 224};
const Vec2 kTrayInOvenPoint{115, 458};
const Vec2 kSwitchBlink{195, 565};

// The recipe, one row a step (`level_3::Step`, 1 to 11): the hand's hint for the step, a
// glide from start to end or a blink at the switch, and after the colon what finishes it.
// Two steps first move the circle to where the next drop will go.
struct Hint {
    // A blinking hint reads start alone, which is why the switch rows leave end empty.
    Vec2 start, end;
    bool blink = false;
    std::optional<Vec2> circle = std::nullopt;
};
// Step n reads kHints[n - 1], so a step put in the middle needs its row in the same place. Rows 4
// and 8 set the circle ahead of the tray drags of steps 5 and 10. The circle for step 3 comes from
// endMixing and that for step 11 from dragTray.
const Hint kHints[] = {
    {{614, 250}, {282, 271}},                        // 1 the small bowl: pourSmallBowl
    {{680, 223}, {280, 232}},                        // 2 the mixer: endMixing
    {{270, 241}, {740, 227}},                        // 3 the big bowl to the tray: pourBigBowl
    {{145, 480}, {140, 338}, false, Vec2{116, 451}}, // 4 open the door: tapDoor
    {{722, 223}, {126, 407}},                        // 5 the tray into the oven: dragTray
    {{140, 338}, {145, 480}},                        // 6 close the door: tapDoor
    {kSwitchBlink, {}, true},                        // 7 switch on: tapSwitch
    {kSwitchBlink, {}, true, Vec2{753, 228}},        // 8 switch off: tapSwitch
    {{145, 480}, {140, 338}},                        // 9 open the door: tapDoor
    {{126, 407}, {722, 223}},                        // 10 the tray out of the oven: dragTray
    {{722, 223}, {268, 221}},                        // 11 the cupcakes to the plate: serveCupcakes
};

// The same steps as the child is guided unless the recipe is strict: each row shows the circle
// where its step needs it (the drop target, or what to touch), and a glide that carries
// something (`drop`) ends inside its circle. The tray is taken out from where it lies.
struct Guide {
    Vec2 start, end;
    bool blink;
    Vec2 circle;
    bool drop;
};
const Guide kGuides[] = {
    {{614, 250}, {282, 271}, false, {265, 336}, true},  // 1 the small bowl
    {{680, 223}, {280, 232}, false, {265, 336}, true},  // 2 the mixer into the big bowl
    {{270, 241}, {740, 227}, false, {713, 328}, true},  // 3 the big bowl to the tray
    {{145, 480}, {140, 338}, false, {116, 451}, false}, // 4 open the door
    {{722, 223}, {126, 407}, false, {116, 451}, true},  // 5 the tray into the oven
    {{140, 338}, {145, 480}, false, {113, 351}, false}, // 6 close the door
    {kSwitchBlink, {}, true, {185, 583}, false},        // 7 switch on
    {kSwitchBlink, {}, true, {185, 583}, false},        // 8 switch off
    {{145, 480}, {140, 338}, false, {116, 451}, false}, // 9 open the door
    {{115, 458}, {722, 223}, false, {753, 228}, true},  // 10 the tray out of the oven
    {{722, 223}, {268, 221}, false, {260, 280}, true},  // 11 the cupcakes to the plate
};
static_assert(std::size(kGuides) == std::size(kHints));

} // namespace

std::unique_ptr<Scene> level_3::createScene() {
    return makeScene<level_3>(level_3_names::scene);
}

bool level_3::init() {
    createTouchListener();

    addBackgroundAndItemPanel();
    addOven();
    shelf = addSprite("level_1_Sealf.png", {568, 320}, 0, level_3_names::shelf);
    addBigBowl();
    addSmallBowl();
    addSettingsPanel();
    addHintHand(10);
    addCelebrationBurst();
    addNextButton();
    addHintCircle({265, 336});
    addMixer();
    addTrayAndPlate();

    goToStep(Step::SmallBowlPour);
    finishSetUp();
    return true;
}

void level_3::addOven() {
    ovenBody = addSprite("ovan_body.png", {112, 451}, 0, "ovenBody");
    ovenLamp = addSprite("ovan_hit.png", {112, 582}, 0, "ovenLamp");
    ovenDial = addSprite("ovan_scale.png", {28, 582}, 0, "ovenDial");
    // Anchored at its hinge, so squashing its height shows it open.
    ovenDoor = addSprite("ovan_Door.png", {113, 330}, 0, "ovenDoor");
    ovenDoor->setAnchorPoint({0.5f, 0.0f});
    setMark(ovenDoor, DoorState::ShutDead);
    ovenSwitch = addSprite("ovan_off.png", {185, 583}, 0, level_3_names::ovenSwitch, 0.5f);
    setMark(ovenSwitch, SwitchState::Dead);
}

void level_3::addBigBowl() {
    bowlBack = addSprite("Main_bowl_back.png", {-256, 205}, 0, "bowlBack");
    setMark(bowlBack, BowlState::Dead);
    Size bowl = bowlBack->getContentSize();

    // What Level 1 left in this bowl: the stirred dry mix, at the size it ended there.
    flourHeap = addChildSprite(bowlBack, "flor_Bowl_3.png", {147, 80}, 2, "flourHeap",
                               dry_mix_heap::kFinalScale);
    flourHeap->setAnchorPoint({0.5f, 0.2f});
    for (int i = 0; i < 5; ++i) {
        char image[32];
        std::snprintf(image, sizeof image, "mix_flor_%d.png", i + 1);
        batter[i] = addChildSprite(bowlBack, image, {bowl.width / 2 + 10, bowl.height / 2 + 15}, 2,
                                   indexed("batter", i));
        batter[i]->setOpacity(kClear);
    }
    // The top layer shows the poured batter until the mixing layers cover it.
    batter[4]->setOpacity(kOpaque);
    batter[4]->setTexture("Level_2_Butter_Ani_1.png");
    batter[4]->setVisible(false);

    pourStream = addSprite("Color_flow_1.png", {241, 315}, 6, "pourStream");
    pourStream->setScaleX(-scaleX());
    pourStream->setColor({250, 177, 71});
    pourStream->setVisible(false);

    auto rim = Sprite::create("Main_bowl_frint.png");
    Size own = rim->getContentSize();
    rim->setPosition(own.width / 2, own.height / 2);
    bowlRim = bowlBack->addChild(std::move(rim), 3, "bowlRim");

    bowlFront = addSprite("Main_bowl_frint.png", {-256, 205}, 3, "bowlFront");
}

void level_3::addSmallBowl() {
    smallBowl = addSprite("mixer_Bowl_back.png", {1590, 255}, 0, "smallBowl");
    setMark(smallBowl, BowlState::Pickable);
    Size bowl = smallBowl->getContentSize();
    smallBowlBatter = addChildSprite(smallBowl, "mix_flor_5.png",
                                     {bowl.width / 2 + 5, bowl.height / 2}, 3, "smallBowlBatter");
    smallBowlRim = addChildSprite(smallBowl, "mixer_Bowl_up.png", {bowl.width / 2, bowl.height / 2},
                                  3, "smallBowlRim");
}

void level_3::addMixer() {
    mixerItem = addSprite("use_item_8.png", kMixerItemHome, 5, "mixerItem");
    setMark(mixerItem, BowlState::Pickable);

    auto m = Sprite::create("MIxer1.png");
    m->setPosition(parkingPoint());
    m->setScale(baseScale());
    m->runAction(repeatForever(animate({"MIxer1.png", "MIxer.png"}, 0.3)));
    mixer = addChild(std::move(m), 2, level_3_names::mixer);

    // The probe is the mixer's beater tip; it is drawn behind the background.
    auto probe = Sprite::create(asset::kHintCircle);
    probe->setPosition(parkingPoint());
    probe->setScale(0.5f * baseScale());
    mixProbe = addChild(std::move(probe), -10, level_3_names::mixProbe);
}

void level_3::addTrayAndPlate() {
    tray = addSprite("mix_plat.png", {1714, 224}, 2, "tray");
    setMark(tray, TrayState::Dead);
    trayBatter = addChildSprite(tray, "plate_mix.png", {148, 59}, 5, "trayBatter", 0.0f);

    auto st = ParticleSystem::create("Steram.plist");
    st->setPosition(150, 50);
    st->stopSystem();
    steam = tray->addChild(std::move(st), 5, "steam");

    servingPlate = addSprite("main_item_11_2.png", {-260, 210}, 2, "servingPlate", 0.6f);

    auto c = Sprite::create("plate_mix_main_1.png");
    c->setPosition(parkingPoint());
    c->setScale(baseScale());
    cupcakes = addChild(std::move(c), 10, "cupcakes");
}

// --- Opening and hints ------------------------------------------------------------------------

void level_3::first_effect() {
    hintAfter(1.0);
    bowlBack->runAction(moveTo(0.5, designPoint(kBigBowlHome)));
    // Has to match the move of bowlBack in target and time, or the front rim would come apart from
    // the bowl.
    bowlFront->runAction(moveTo(0.5, designPoint(kBigBowlHome)));
    smallBowl->runAction(moveTo(0.5, designPoint(kSmallBowlHome)));
}

void level_3::hint_action() {
    if (holding()) return;
    hintHand->stopAllActions();
    touch_true();
    int n = stepNumber();
    if (n < 1 || n > int(std::size(kHints))) return;

    if (!strictRecipe()) {
        // A door opened before the big bowl's pour moves the count on past the pour, which
        // still waits while its tray is out on the table.
        if (n > int(Step::TrayPour) && bowlState() == BowlState::Pickable &&
            trayPlace() != TrayPlace::Inside)
            n = int(Step::TrayPour);
        const Guide& g = kGuides[n - 1];
        guide(g.start, g.end, g.blink, g.circle, g.drop);
        return;
    }
    const Hint& h = kHints[n - 1];
    if (h.circle) hintCircle->setPosition(designPoint(*h.circle));
    if (h.blink) {
        hintBlink(h.start);
    } else {
        hintLoop(h.start, h.start, h.end);
    }
}

void level_3::guide(Vec2 start, Vec2 end, bool blinks, Vec2 circle, bool drop) {
    hintCircle->setPosition(designPoint(circle));
    hintCircle->setVisible(true);
    if (blinks)
        hintBlink(start);
    else
        hintLoop(start, start, end, drop);
    // What to touch is under the circle.
    if (!drop) noteHint(designPoint(circle), designPoint(circle), true);
}

void level_3::milk_Sound() {
    audio().playEffect("Pouring Drink.mp3");
}

// --- Touches ----------------------------------------------------------------------------------

void level_3::onTouchBegan(Vec2 p) {
    if (hits(smallBowl, p) && !touchLock && isPickable(smallBowl)) {
        pick(Held::SmallBowl);
        return;
    }
    if (tryNextButton(p, [] { return level_4::createScene(); })) return;
    if (hits(mixerItem, p) && !touchLock && isPickable(mixerItem)) {
        pick(Held::Mixer);
        return;
    }
    if (hits(bowlBack, p) && !touchLock && isPickable(bowlBack)) {
        pick(Held::BigBowl);
        return;
    }
    DoorState door = doorState();
    if (hits(ovenDoor, p) && !touchLock &&
        (door == DoorState::ShutReady || door == DoorState::OpenWithTray)) {
        tapDoor();
        return;
    }
    TrayState trayNow = trayState();
    if (hits(tray, p) && !touchLock &&
        (trayNow == TrayState::Pickable || trayNow == TrayState::Out)) {
        pickTray();
        return;
    }
    SwitchState sw = switchState();
    if (hits(ovenSwitch, p) && !touchLock &&
        (sw == SwitchState::Ready || sw == SwitchState::Baking)) {
        tapSwitch();
        return;
    }
}

void level_3::onTouchMoved(Vec2 p) {
    switch (heldItem()) {
    case Held::SmallBowl:
        smallBowl->setPosition(p);
        smallBowl->setLocalZOrder(10);
        if (reachesCircle(p)) pourSmallBowl();
        break;
    case Held::Mixer:
        dragMixer(p);
        break;
    case Held::BigBowl:
        bowlBack->setPosition(p);
        bowlBack->setLocalZOrder(10);
        if (reachesCircle(p)) pourBigBowl();
        break;
    case Held::Tray:
        dragTray(p);
        break;
    case Held::Cupcakes:
        serveCupcakes(p);
        break;
    case Held::Nothing:
        break;
    }
}

void level_3::onTouchEnded(Vec2) {
    switch (heldItem()) {
    case Held::SmallBowl:
        hintCircle->setVisible(false);
        smallBowl->setLocalZOrder(1);
        smallBowl->runAction(moveTo(0.2, designPoint(kSmallBowlHome)));
        break;
    case Held::Mixer:
        releaseMixer();
        return;
    case Held::BigBowl:
        bowlBack->setLocalZOrder(2);
        hintCircle->setVisible(false);
        bowlBack->runAction(moveTo(0.2, designPoint(kBigBowlHome)));
        break;
    case Held::Tray:
        hintCircle->setVisible(false);
        // A tray on its way out of the oven goes back in.
        tray->runAction(moveTo(
            0.2, designPoint(trayPlace() == TrayPlace::Inside ? kTrayInOvenPoint : kTrayHome)));
        break;
    case Held::Cupcakes:
        releaseCupcakes();
        return;
    case Held::Nothing:
        return;
    }
    letGo();
    hintAfter(0.5);
}

// --- Step 1: the small bowl's pour ------------------------------------------------------------

void level_3::pourSmallBowl() {
    hintCircle->setVisible(false);
    letGo();
    smallBowl->setLocalZOrder(2);

    // Tipped well over, its opening to the big bowl; the point keeps its lip on the stream.
    smallBowl->runAction(pour({305, 462}, -70, 2.7, {1530, 426}));
    setMark(smallBowl, BowlState::Dead);

    pourStream->stopAllActions();
    later("milk_Sound", 1.2, [this] { milk_Sound(); });

    celebrationBurst->setPosition(designPoint(268, 223));
    later("partical_reset", 4.0, [this] { partical_reset(); });

    runStream(pourStream, frames("Color_flow_%d.png", 1, 3));
    mixerItem->runAction(sequence(delay(4.0), moveTo(0.5, designPoint(680, 223))));

    goToStep(Step::Mixing);
    hintAfter(4.5);

    smallBowlBatter->runAction(sequence(delay(0.8), scaleTo(2.5, 0.0f)));
    batter[4]->stopAllActions();
    batter[4]->runAction(
        sequence(delay(0.8), show(), animate(frames("Level_2_Butter_Ani_%d.png", 1, 6), 0.37)));
}

// --- Step 2: mixing ---------------------------------------------------------------------------

bool level_3::probeInBowl() const {
    // Compares boxes and not outlines, so a corner of the box beside the round bowl counts as
    // inside.
    return mixProbe->getBoundingBox().intersectsRect(bowlBack->getBoundingBox());
}

void level_3::dragMixer(Vec2 p) {
    stillMixer.moved();
    mixerItem->setVisible(false);
    blenderSound();
    mixer->setLocalZOrder(2);

    const float drop = 150 * scaleY();
    if (!inBowlFlag) {
        if (p.y > 400) mixer->setLocalZOrder(10);
        mixer->setPosition(p);
        mixProbe->setPosition(p.x, p.y - drop);
        if (probeInBowl()) {
            chack_Flaver_mix();
            inBowlFlag = true;
            if (!strictRecipe()) stillMixer.start(mixProbe, [this] { mixHeldStill(); });
        }
        return;
    }

    // Once in the bowl the mixer stays inside its rim.
    Vec2 m, probe;
    if (p.y < 285) {
        if (p.x < 210) {
            m = designPoint(200, 350);
            probe = designPoint(10, 200);
        } else if (p.x <= 370) {
            m = {p.x, 350 * scaleY()};
            probe = {p.x, 200 * scaleY()};
        } else {
            m = designPoint(300, 350);
            probe = designPoint(70, 200);
        }
    } else {
        if (p.x < 170) {
            m = {170 * scaleX(), p.y};
            probe = {10 * scaleX(), p.y - drop};
        } else if (p.x <= 380) {
            m = p;
            probe = {p.x, p.y - drop};
        } else {
            m = {360 * scaleX(), p.y};
            probe = {70 * scaleX(), p.y - drop};
        }
    }
    mixer->setPosition(m);
    mixProbe->setPosition(probe);
    if (probeInBowl()) chack_Flaver_mix();
}

void level_3::mixHeldStill() {
    if (heldItem() != Held::Mixer || !inBowlFlag || !fingerDown() || !probeInBowl()) return;
    blenderSound();
    chack_Flaver_mix();
}

void level_3::chack_Flaver_mix() {
    hintCircle->setVisible(false);

    // First the poured batter, the small bowl's rest and the flour fade into the first layer.
    if (!isFull(batter[0])) {
        raiseOpacity(batter[0]);
        lowerOpacity(batter[4]);
        lowerOpacity(smallBowlBatter);
        lowerOpacity(flourHeap);
        return;
    }
    for (int i = 1; i <= 3; ++i) {
        if (!isFull(batter[i])) {
            raiseOpacity(batter[i]);
            return;
        }
    }
    // Then the smooth batter comes back over the mixing layers.
    if (!isFull(batter[4])) {
        raiseOpacity(batter[4]);
        return;
    }
    endMixing();
}

void level_3::endMixing() {
    park(bowlFront);

    audio().stopAllEffects();
    audio().playEffect("particle_sparkle.mp3");
    celebrationBurst->resetSystem();

    mixerItem->setVisible(true);
    park(mixer);
    letGo();

    pourStream->setPosition(designPoint(683, 320));
    pourStream->setLocalZOrder(20);
    pourStream->setScaleX(-scaleX());
    hintCircle->setPosition(designPoint(713, 328));

    setMark(bowlBack, BowlState::Pickable);
    for (int i = 0; i < 4; ++i)
        batter[i]->setOpacity(kClear);

    goToStep(Step::TrayPour);
    tray->runAction(sequence(delay(1.0), moveTo(0.5, designPoint(kTrayHome))));
    hintAfter(1.0);

    mixerItem->runAction(sequence(delay(0.5), moveTo(0.5, designPoint(kMixerItemHome))));

    setMark(ovenDoor, DoorState::ShutReady);
}

void level_3::releaseMixer() {
    // The next pick starts free again; the layers keep their progress.
    inBowlFlag = false;
    audio().stopAllEffects();
    blenderFlag = false;
    hintCircle->setVisible(false);
    mixerItem->setVisible(true);
    park(mixer);
    letGo();
    hintAfter(0.5);
}

// --- Step 3: the big bowl's pour --------------------------------------------------------------

void level_3::pourBigBowl() {
    hintCircle->setVisible(false);
    letGo();

    // Tipped over, its opening to the tin; a little less and lower than the small bowl so its
    // far rim stays under the top of the screen, the lip still on the stream.
    bowlBack->runAction(pour({582, 450}, 64, 2.7, {-530, 446}));
    setMark(bowlBack, BowlState::Dead);

    later("milk_Sound", 1.2, [this] { milk_Sound(); });
    pourStream->stopAllActions();
    nextStep();

    celebrationBurst->setPosition(designPoint(713, 238));
    later("partical_reset", 4.0, [this] { partical_reset(); });

    runStream(pourStream, frames("Color_flow_%d.png", 1, 3), -1.0f);
    hintAfter(4.5);

    batter[4]->runAction(sequence(delay(0.8), scaleTo(2.0, 0.0f)));
    trayBatter->runAction(sequence(delay(0.8), scaleTo(2.0, 1.0f)));
}

// --- Steps 4 to 10: the oven ------------------------------------------------------------------

void level_3::tapDoor() {
    touchLock = true;
    stopHintHand();
    audio().playEffect("open_oven.mp3");
    if (doorState() == DoorState::ShutReady) { // steps 4 and 9: open
        setMark(ovenDoor, DoorState::Open);
        setMark(tray, TrayState::Pickable);
        ovenDoor->runAction(scaleTo(0.5, 1.0f * scaleX(), 0.2f * scaleY()));
    } else { // step 6: close, the tray inside
        setMark(ovenDoor, DoorState::ShutDead);
        setMark(ovenSwitch, SwitchState::Ready);
        ovenDoor->setLocalZOrder(6); // in front of the tray
        ovenDoor->runAction(scaleTo(0.5, 1.0f * scaleX(), 1.0f * scaleY()));
    }
    nextStep();
    hintAfter(0.5);
}

void level_3::pickTray() {
    audio().playEffect(asset::kTapSound);
    stopHintHand();
    touchLock = true;
    if (trayState() == TrayState::Pickable) {
        hold(Held::Tray);
        if (doorState() == DoorState::Open) hintCircle->setVisible(true);
    } else {
        hold(Held::Cupcakes);
        hintCircle->setVisible(true);
    }
}

void level_3::dragTray(Vec2 p) {
    tray->setPosition(p);
    tray->setLocalZOrder(10);
    if (!reachesCircle(p)) return;

    letGo();
    hintCircle->setVisible(false);
    if (trayPlace() != TrayPlace::Inside) { // step 5: into the oven
        setTagMark(tray, TrayPlace::Inside);
        tray->setLocalZOrder(2);
        setMark(ovenDoor, DoorState::OpenWithTray);
        setMark(tray, TrayState::InOven);
        tray->runAction(
            spawn(scaleTo(0.5, 0.5f * baseScale()), moveTo(0.5, designPoint(kTrayInOvenPoint))));
    } else { // step 10: out of the oven
        setTagMark(tray, TrayPlace::Outside);
        tray->setLocalZOrder(5);
        setMark(tray, TrayState::Out);
        hintCircle->setPosition(designPoint(260, 280)); // over the plate
        celebrationBurst->setPosition(designPoint(713, 238));
        partical_reset();
        tray->runAction(
            spawn(scaleTo(0.5, 1.0f * baseScale()), moveTo(0.5, designPoint(kTrayHome))));
        servingPlate->runAction(sequence(delay(0.5), moveTo(0.5, designPoint(260, 210))));
        steam->stopSystem();
    }
    nextStep();
    hintAfter(1.0);
    later("touch_true", 1.0, [this] { touch_true(); });
}

void level_3::pressSwitch() {
    // The switch dips from 0.5 to 0.4 and back within 0.4 seconds. It has to end at 0.5, the scale
    // addOven gave it.
    ovenSwitch->runAction(sequence(scaleTo(0.2, 0.4f * scaleX(), 0.4f * scaleY()),
                                   scaleTo(0.2, 0.5f * scaleX(), 0.5f * scaleY())));
}

void level_3::tapSwitch() {
    stopHintHand();
    if (switchState() == SwitchState::Ready) { // step 7: on
        touchLock = true;
        setMark(ovenSwitch, SwitchState::Baking);
        audio().playEffect("Microwave-.mp3", true);
        pressSwitch();
        later("touch_true", 6.5, [this] { touch_true(); });
        ovenSwitch->setTexture(level_3_names::ovenOnImage);
        // Baked from now on: the cupcakes rise behind the lit window of the shut door.
        trayBatter->setTexture("plate_mix_1.png");
        trayBatter->setScaleY(0.3f);
        trayBatter->runAction(scaleTo(5.5, 1.0f, 1.0f));
        ovenDoor->setTexture("ovan_Door_On.png");
        nextStep();
        steam->resetSystem();
        hintAfter(6.2);
        celebrationBurst->setPosition(designPoint(125, 420));
        // Also ends the oven's hum.
        later("partical_reset", 5.7, [this] { partical_reset(); });
    } else { // step 8: off
        audio().stopAllEffects();
        touchLock = true;
        setMark(ovenDoor, DoorState::ShutReady);
        later("touch_true", 0.8, [this] { touch_true(); });
        setMark(ovenSwitch, SwitchState::Done);
        pressSwitch();
        ovenSwitch->setTexture("ovan_off.png");
        ovenDoor->setTexture("ovan_Door.png");
        nextStep();
        hintAfter(1.0);
    }
}

// --- Step 11: serving -------------------------------------------------------------------------

void level_3::serveCupcakes(Vec2 p) {
    trayBatter->setVisible(false);
    cupcakes->setPosition(p);
    if (!reachesCircle(p)) return;

    hintCircle->setVisible(false);
    letGo();
    celebrationBurst->setPosition(designPoint(260, 280));
    partical_reset();
    cupcakes->runAction(moveTo(0.5, designPoint(247, 224)));
    later("touch_true", 0.5, [this] { touch_true(); });
    finishLevel();
}

void level_3::releaseCupcakes() {
    audio().stopAllEffects();
    blenderFlag = false;
    hintCircle->setVisible(false);
    trayBatter->setVisible(true);
    park(cupcakes);
    letGo();
    hintAfter(0.5);
}
