/*
 * Plays a recipe in which a spoon is laid in a bowl, three ingredients are poured after it and the
 * spoon then stirs. init builds the nodes and first_effect slides the table items in. A touch
 * picks an item whose mark allows it, onTouchMoved drags it until it reaches the circle, and
 * arrive then lets go, marks it used, starts its pour and moves the step on. The next item opens
 * through a delayed change of its opacity mark. During Stir the moves go to stir instead, which
 * fills the bar until complete ends the level.
 */
#include "levels/level_1.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "app/SceneFactory.h"
#include "engine/audio/AudioEngine.h"
#include "levels/DryMixHeap.h"
#include "levels/level_2.h"

#include <cstdio>

using namespace ck;

namespace {
using level_marks::ItemState;
using level_marks::markOf;
using level_marks::opacityOf;
using level_marks::setMark;
using level_marks::SpoonState;

const Vec2 kHomePoints[4] = {{804, 265}, {250, 310}, {127, 206}, {728, 200}};
const Vec2 kStartPoints[4] = {{1500, 265}, {-500, 310}, {-500, 206}, {1500, 173}};
constexpr float kStirLine = 508;
// Every poured item leaves to the right.
const Vec2 kPourExit{1530, 420};
// The flour, the star jar and the sugar tip past level, their openings down toward the bowl;
// each point keeps the opening's lower edge on its falling powder.
constexpr float kPourTilt = -110;
const Vec2 kPourPoints[3] = {{618, 494}, {632, 472}, {624, 487}};
} // namespace

std::unique_ptr<Scene> level_1::createScene() {
    return makeScene<level_1>(level_1_names::scene);
}

bool level_1::init() {
    isReviewRunning = false;
    requestInterstitialSoon();
    createTouchListener();

    addBackgroundAndItemPanel();
    addHintHand(15);
    bowlBack = addSprite("Main_bowl_back.png", {568, -210}, 0, "bowlBack");
    const char* dryImages[2] = {"flor_Bowl.png", "flor_Bowl_2.png"};
    const Vec2 dryPoints[2] = {{524, 155}, {522, 163}};
    for (int i = 0; i < 2; ++i) {
        // The dry layers and the batter start at scale 0: arrive grows the first two as their
        // ingredient falls, and stir grows the batter. The anchor a fifth of the way up makes them
        // grow mostly upward.
        dryLayers[i] = addSprite(dryImages[i], dryPoints[i], 4, indexed("dryLayers", i), 0);
        dryLayers[i]->setAnchorPoint({0.5f, 0.2f});
    }
    batterLayer = addSprite("flor_Bowl_3.png", {519, 171}, 2, "batterLayer", 0);
    batterLayer->setAnchorPoint({0.5f, 0.2f});
    bowlFront = addSprite("Main_bowl_frint.png", {568, -210}, 4, "bowlFront");
    for (int k = 1; k <= 4; ++k) {
        char image[32];
        std::snprintf(image, sizeof image, "use_item_%d.png", k);
        items[k - 1] = addSprite(image, kStartPoints[k - 1], 5, indexed("items", k - 1));
        // Mark 254 looks opaque but is not Available, so an item lies on the table unpickable
        // until its turn. On the spoon the same number reads as ReadyToStir, which first_effect
        // overwrites with Available.
        setMark(items[k - 1], ItemState::Unavailable);
    }
    addHintCircle({522, 336});
    addCelebrationBurst();
    flour = addStoppedParticles("flour.plist", {583, 430}, 15, "flour");
    flour->setScaleX(-scaleX());
    sugar = addStoppedParticles("sugar.plist", {583, 430}, 15, "sugar");
    addSettingsPanel();
    progressFrame =
        addSprite("progress_baar_penal.png", {568, 603}, 500, level_1_names::progressFrame);
    progressFrame->setVisible(false);
    auto bar = ProgressTimer::create(Sprite::create("progress_baar.png"));
    bar->setPosition(designPoint(568, 603));
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(0);
    bar->setVisible(false);
    progressBar = addChild(std::move(bar), 500, "progressBar");
    addNextButton();

    goToStep(Step::PlaceSpoon);
    // The spoon becomes Available at the start of first_effect, while it is still off the screen;
    // the lock keeps onTouchBegan from picking it then.
    touchLock = true;
    first_effect();

    addCompletionBurst(true);
    addBanner();
    return true;
}

void level_1::first_effect() {
    audio().stopAllEffects();
    hintAfter(3.0);
    bowlBack->runAction(moveTo(0.5, designPoint(512, 210)));
    bowlFront->runAction(moveTo(0.5, designPoint(512, 210)));
    setMark(item(1), SpoonState::Available);
    // Item k waits 0.5 * k seconds and slides for 0.5, so item 4 is home at 2.5 seconds, before
    // the hint at 3.0.
    for (int k = 1; k <= 4; ++k) {
        item(k)->runAction(sequence(delay(0.5 * k), moveTo(0.5, designPoint(kHomePoints[k - 1]))));
    }
}

void level_1::hint_action() {
    // The spoon stays in hand between strokes; unless the recipe is strict, the stirring's
    // hand comes back while the finger is off the screen.
    bool between = !strictRecipe() && step() == Step::Stir && !fingerDown();
    if (holding() && !between) return;
    hintHand->stopAllActions();
    touch_true();
    const Vec2 handStart{212, 564};
    const Vec2 bowl{545, 300};
    switch (step()) {
    case Step::PlaceSpoon:
        setMark(item(1), SpoonState::Available);
        hintLoop(handStart, {840, 260}, bowl, true);
        break;
    case Step::FirstDry:
        setMark(item(2), ItemState::Available);
        hintLoop(handStart, {275, 295}, bowl, true);
        break;
    case Step::SecondDry:
        setMark(item(3), ItemState::Available);
        hintLoop(handStart, {145, 180}, bowl, true);
        break;
    case Step::Sugar:
        setMark(item(4), ItemState::Available);
        hintLoop(handStart, {750, 150}, bowl, true);
        break;
    // No mark is written in this step: Available on the spoon would send its moves down the
    // dragging path of onTouchMoved and on to arrive(1), which sets the recipe back to FirstDry.
    case Step::Stir:
        hintHand->setPosition(designPoint(508, 265));
        hintHand->runAction(repeatForever(sequence(show(), moveTo(1.0, designPoint(500, 265)),
                                                   moveTo(1.0, designPoint(560, 265)))));
        noteHint(designPoint(500, 265), designPoint(560, 265), false);
        if (!strictRecipe()) hintCircle->setVisible(true); // over the bowl to stir in
        break;
    }
}

void level_1::flor_partical() {
    // arrive has moved the step on by the time this runs, 0.8 seconds after the drop. Stir
    // therefore means that the sugar is falling, and an earlier step that a dry ingredient is.
    if (step() == Step::Stir) {
        sugar->resetSystem();
    } else {
        audio().playEffect("add flour.mp3");
        flour->resetSystem();
    }
}

void level_1::onTouchBegan(Vec2 p) {
    if (isReviewRunning) return;
    Sprite* spoon = item(1);
    if (hits(spoon, p) && !touchLock &&
        (spoonState() == SpoonState::Available || spoonState() == SpoonState::ReadyToStir)) {
        pick(Held::Spoon, false);
        if (spoonState() == SpoonState::ReadyToStir) {
            progressFrame->setVisible(true);
            progressBar->setVisible(true);
        } else {
            hintCircle->setVisible(true);
        }
    } else {
        tryNextButton(p, [] { return level_2::createScene(); });
    }
    for (int k = 2; k <= 4; ++k) {
        if (hits(item(k), p) && !touchLock && itemState(k) == ItemState::Available) pick(Held(k));
    }
}

void level_1::onTouchMoved(Vec2 p) {
    if (isReviewRunning || !holding()) return;
    int k = int(heldItem());
    if (k == 1 && spoonState() == SpoonState::ReadyToStir) {
        stir(p);
        return;
    }
    if (k == 1 && spoonState() != SpoonState::Available) return;
    item(k)->setPosition(p);
    item(k)->setLocalZOrder(10);
    if (reachesCircle(p)) arrive(k);
}

void level_1::arrive(int k) {
    Sprite* it = item(k);
    it->setLocalZOrder(5);
    hintCircle->setVisible(false);
    // Letting go here ends the drag for the rest of this touch: onTouchMoved and onTouchEnded
    // return when nothing is held, so one drag arrives once.
    letGo();
    Vec2 bowlPoint = bowlFront->getPosition();
    switch (k) {
    case 1: // step 3: the spoon is laid in the bowl
        setMark(it, SpoonState::InBowl);
        it->runAction(moveTo(0.3, designPoint(534, 289)));
        // A fade of zero length serves as a timed write of the mark: after 0.5 seconds item 2 goes
        // from 254 to 255 and can be picked.
        item(2)->runAction(sequence(delay(0.5), fadeTo(0, opacityOf(ItemState::Available))));
        goToStep(Step::FirstDry);
        hintAfter(1.0);
        celebrationBurst->setPosition(bowlPoint);
        celebrationBurst->resetSystem();
        break;
    case 2: // step 4 and
    case 3: // step 5: a dry ingredient is poured in
        setMark(it, ItemState::Unavailable);
        if (k == 2) it->setScaleX(-scaleX());
        it->runAction(pour(kPourPoints[k - 2], kPourTilt, 2.0, kPourExit));
        item(k + 1)->runAction(sequence(delay(2.5), fadeTo(0, opacityOf(ItemState::Available))));
        // The layer grows from 1.2 to 3.2 seconds after the drop and the next item opens at 2.5,
        // both before the hint at 3.5.
        dryLayers[k - 2]->runAction(sequence(delay(1.2), scaleTo(2.0, 1.0f * baseScale())));
        later("flor_partical", 0.8, [this] { flor_partical(); });
        flour->setPosition(k == 2 ? designPoint(573, 435) : designPoint(590, 416));
        later("partical_reset", 1.9, [this] { partical_reset(); });
        goToStep(k == 2 ? Step::SecondDry : Step::Sugar);
        celebrationBurst->setPosition(bowlPoint);
        hintAfter(3.5);
        break;
    case 4: // step 6: the sugar is poured in; step 7 stirs
        it->runAction(pour(kPourPoints[2], kPourTilt, 1.0, kPourExit));
        setMark(it, ItemState::Unavailable);
        item(1)->runAction(sequence(delay(2.5), fadeTo(0, opacityOf(SpoonState::ReadyToStir))));
        later("flor_partical", 0.8, [this] { flor_partical(); });
        later("partical_reset", 0.9, [this] { partical_reset(); });
        goToStep(Step::Stir);
        celebrationBurst->setPosition(bowlPoint);
        hintAfter(3.5);
        break;
    default:
        break;
    }
}

void level_1::stir(Vec2 p) {
    // A swing adds 5, so the bar is full after 20 swings; the next move, swing or not, completes
    // the level.
    if (progressBar->getPercentage() == 100.0f) {
        complete();
        return;
    }
    bool swung = false;
    // A swing counts when the finger crosses to the other side of the line. swingSide starts
    // false, so the first one has to go left; moving about on one side or resting exactly on the
    // line adds nothing.
    if (p.x < kStirLine * scaleX() && !swingSide) {
        swingSide = true;
        item(1)->setPosition(designPoint(524, 289));
        swung = true;
    } else if (p.x > kStirLine * scaleX() && swingSide) {
        swingSide = false;
        item(1)->setPosition(designPoint(544, 289));
        swung = true;
    }
    if (!swung) return;
    audio().playEffect("put_cloths_in_basket.mp3");
    for (Sprite* layer : dryLayers)
        layer->setScale(layer->getScaleX() - 0.05f);
    batterLayer->setScale(batterLayer->getScaleX() + dry_mix_heap::kGrowthPerSwing);
    progressBar->setPercentage(progressBar->getPercentage() + 5);
}

void level_1::complete() {
    audio().stopAllEffects();
    progressFrame->setVisible(false);
    // The bar is emptied, not hidden as its frame is; at 0 it no longer meets the test for 100 in
    // stir.
    progressBar->setPercentage(0);
    park(item(1));
    letGo();
    audio().playEffect(asset::kParticleSound);
    celebrationBurst->setPosition(bowlFront->getPosition());
    celebrationBurst->resetSystem();
    finishLevel();
}

// A finger lifted while stirring leaves the spoon held, so the next touch can go on stirring from
// elsewhere on the screen without hitting the spoon.
void level_1::onTouchEnded(Vec2) {
    if (isReviewRunning) return;
    if (!holding()) return;
    int k = int(heldItem());
    // The spoon held to stir shares its mark with a used item: neither goes home.
    if (markOf<ItemState>(item(k)) == ItemState::Unavailable) return;
    hintCircle->setVisible(false);
    item(k)->setPosition(designPoint(kHomePoints[k - 1]));
    item(k)->setLocalZOrder(4);
    letGo();
    progressFrame->setVisible(false);
    progressBar->setVisible(false);
    hintAfter(0.1);
}
