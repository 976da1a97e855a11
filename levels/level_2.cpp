/*
 * Takes the player through a batter recipe: four eggs in any order, sugar, butter, milk, a first
 * mixing, flour and a second mixing. recipeProgress counts the finished parts; the drops and
 * endMixingPass advance it, and first_effect reads it to bring in the next stage. A picked
 * ingredient follows the finger to the circle, where its drop method lets go, runs the timed pour
 * and prepares what comes next. The mixer has no drop: dragMixer tests a probe against the batter,
 * and chack_Flaver_mix fades in one layer at a time. endMixingPass then leads to the flour or, the
 * second time, finishes the level.
 */
#include "levels/level_2.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "app/SceneFactory.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Log.h"
#include "levels/level_3.h"

#include <cstdio>

using namespace ck;

namespace {
using level_marks::isFull;
using level_marks::ItemState;
using level_marks::kClear;
using level_marks::kOpaque;
using level_marks::opacityOf;
using level_marks::setMark;

const Vec2 kEggHome[4] = {{167, 255}, {155, 225}, {245, 250}, {238, 220}};
const Vec2 kYolkSpot[4] = {{560, 183}, {586, 181}, {606, 180}, {577, 190}};
const Vec2 kItemHome[5] = {{297, 197}, {847, 212}, {200, 312}, {843, 275}, {250, 310}};
const Vec2 kItemStart[5] = {{-500, 167}, {1500, 212}, {-500, 312}, {1500, 304}, {-500, 210}};

struct HintPath {
    Vec2 start, end;
};
// By step, Egg1 to Flour: four eggs, sugar, butter, milk, mixer, flour.
const HintPath kHintPaths[9] = {
    {{194, 240}, {533, 297}}, {{184, 205}, {533, 297}}, {{273, 233}, {533, 297}},
    {{265, 200}, {533, 297}}, {{324, 143}, {527, 294}}, {{777, 210}, {527, 294}},
    {{247, 298}, {527, 294}}, {{895, 285}, {527, 294}}, {{274, 300}, {527, 294}},
};

// Inside the circle, with the beaters in the batter.
const Vec2 kMixerInBatter{560, 330};

const char* const kLogTag = "LEVEL_2";
} // namespace

std::unique_ptr<Scene> level_2::createScene() {
    return makeScene<level_2>(level_2_names::scene);
}

bool level_2::init() {
    createTouchListener();

    addBackgroundAndItemPanel();
    bowlBack = addSprite("mixer_Bowl_back.png", {568, -200}, 0, "bowlBack");
    butterMelt = addSprite("Level_2_Butter_Ani_1.png", {579, 235}, 2, "butterMelt");
    butterMelt->setScale(1.0f);
    butterMelt->setVisible(false);
    for (int i = 0; i < 5; ++i) {
        char image[32];
        std::snprintf(image, sizeof image, "mix_flor_Level_2_%d.png", i + 1);
        batter[i] = addSprite(image, {578, 234}, 2, indexed("batter", i));
        batter[i]->setOpacity(kClear);
    }
    // The bottom layer first shows the milk poured into the bowl.
    batter[0]->setOpacity(kOpaque);
    batter[0]->setTexture("Level_2_Milk_Ani_1.png");
    batter[0]->setVisible(false);
    milkStream = addSprite("milk_Drop_4.png", {499, 340}, 6, "milkStream");
    milkStream->setVisible(false);
    butterStream = addSprite("milk_Drop_4.png", {594, 367}, 6, "butterStream");
    butterStream->setScale(-1.0f, 1.0f);
    butterStream->setVisible(false);
    flourHeap = addSprite("flor_Bowl.png", {568, 220}, 2, "flourHeap", 0);
    flourHeap->setAnchorPoint({0.5f, 0.2f});
    sugarStream = addStoppedParticles("sugar.plist", {583, 430}, 10, "sugarStream");
    bowlFront = addSprite("mixer_Bowl_up.png", {568, -200}, 3, "bowlFront");
    addSettingsPanel();
    addHintHand(10);
    addHintCircle({560, 310});

    eggStand = addSprite("Egg_stand.png", {-197, 223}, 3, "eggStand");
    for (int i = 0; i < 4; ++i) {
        eggHome[i] = designPoint(kEggHome[i]);
        yolkSpot[i] = designPoint(kYolkSpot[i]);
    }
    for (int i = 0; i < 4; ++i) {
        eggs[i] =
            addSprite("Level_2_Egg.png", {-kEggHome[i].x, kEggHome[i].y}, 3, indexed("eggs", i));
        yolks[i] = addSprite("egg_bowl.png", {464, 340}, 2, indexed("yolks", i));
        yolks[i]->setVisible(false);
    }
    dragEgg = addSprite("Level_2_Egg.png", {0, 0}, 5, "dragEgg");
    park(dragEgg);
    dragEgg->setRotation(0);
    Size bowl = bowlFront->getContentSize();
    // A child of the bowl's front, placed in that sprite's own coordinates (75 above its centre),
    // so it follows the bowl when that slides up.
    crackAnim = addChildSprite(bowlFront, "Level_2_Egg_Ani_1.png",
                               {bowl.width / 2, bowl.height / 2 + 75}, 5, "crackAnim", baseScale());
    crackAnim->setVisible(false);
    addCelebrationBurst();
    for (int i = 0; i < 5; ++i)
        itemHome[i] = designPoint(kItemHome[i]);

    for (int i = 0; i < 5; ++i) {
        char image[32];
        std::snprintf(image, sizeof image, "use_item_%d.png", i + 5);
        items[i] = addSprite(image, kItemStart[i], 5, indexed("items", i));
        setMark(items[i], ItemState::Unavailable);
    }
    // The butter dish: the lump sits in it under the dish's rim. Both width terms are meant.
    Size dish = items[1]->getContentSize();
    butterLump = addChildSprite(items[1], "butter.png", {dish.width / 2 + 7, dish.width / 2 - 35},
                                0, "butterLump", 1.0f);
    butterRim = addChildSprite(items[1], "buteer_bowl_up.png", {dish.width / 2, dish.height / 2}, 5,
                               "butterRim", 1.0f);
    // items[3] is the mixer's picture on the table; this separate sprite takes its place at the
    // finger during a drag and waits at the parking point otherwise.
    mixer = addSprite("MIxer1.png", {0, 0}, 2, level_2_names::mixer);
    park(mixer);
    // The recipe's mixer shows one picture twice; otherwise its beaters turn as in Level 3.
    const char* turned = strictRecipe() ? "MIxer1.png" : "MIxer.png";
    mixer->runAction(repeatForever(animate({"MIxer1.png", turned}, 0.3)));
    flourStream = addStoppedParticles("flour.plist", {583, 430}, 5, "flourStream");
    flourStream->setScaleX(-scaleX());
    // dragMixer keeps this node below the finger, where the beaters are, and probeInBatter tests
    // its bounding box. It also carries the repeating action of stillMixer: stopping its actions
    // would end the held-still mixing for good, since StillMixer::start works once.
    mixProbe = addSprite(asset::kHintCircle, {0, 0}, -10, level_2_names::mixProbe, 0.5f);
    park(mixProbe);
    addNextButton();

    // Without these boxes the mixer could never reach the batter: worth a line.
    if (batter[0]->getContentSize().width <= 0 || mixProbe->getContentSize().width <= 0)
        logf(LogLevel::Warning, kLogTag, "mixing images missing: the batter cannot be mixed");

    goToStep(Step::Egg1);
    finishSetUp();
    return true;
}

// --- Stage flow ---------------------------------------------------------------------------

void level_2::slideIn(Sprite* item, int k, double wait) {
    item->runAction(sequence(delay(wait), moveTo(0.5, itemHome[k])));
}

void level_2::first_effect() {
    // The number is the count of finished parts: 4 after the eggs, 7 after the milk, 8 after the
    // first mixing, 9 after the flour. Sugar (5) and butter (6) have no case, because their drops
    // open the next item themselves.
    switch (recipeProgress) {
    case 0: // the bowl and the eggs come in
        hintAfter(1.0);
        bowlBack->runAction(moveTo(0.5, designPoint(568, 220)));
        bowlFront->runAction(moveTo(0.5, designPoint(568, 220)));
        eggStand->runAction(sequence(delay(0.5), moveTo(0.5, designPoint(197, 223))));
        for (int i = 0; i < 4; ++i)
            eggs[i]->runAction(sequence(delay(0.5), moveTo(0.5, eggHome[i])));
        break;
    case 4: // eggs done: the stand leaves, sugar, butter and milk come in; only sugar is ready
        goToStep(Step::Sugar);
        hintAfter(1.0);
        eggStand->runAction(sequence(delay(0), moveTo(0.5, designPoint(-197, 223))));
        // Butter and milk slide in too but keep the mark Unavailable until dropSugar and
        // dropButter open them.
        setMark(items[0], ItemState::Available);
        for (int k = 1; k <= 3; ++k)
            slideIn(items[k - 1], k - 1, 0.5 * k);
        break;
    case 7: // milk in: the first mixing pass
        goToStep(Step::Mixer);
        hintAfter(1.0);
        for (Sprite* layer : batter)
            layer->setOpacity(kClear);
        batter[0]->setOpacity(kOpaque);
        setMark(items[3], ItemState::Available);
        slideIn(items[3], 3, 0.5);
        break;
    case 8: // first pass done: the flour
        goToStep(Step::Flour);
        hintAfter(1.0);
        setMark(items[4], ItemState::Available);
        slideIn(items[4], 4, 0.5);
        break;
    case 9: // flour in: the second pass over the floured batter
        goToStep(Step::Mixer);
        hintAfter(1.0);
        // Clearing the layers makes chack_Flaver_mix begin again at layer 1. Layer 0 takes the
        // picture of batter[4], on which the first pass ended, so the batter keeps its look while
        // the upper layers vanish.
        for (Sprite* layer : batter)
            layer->setOpacity(kClear);
        batter[0]->setOpacity(kOpaque);
        batter[0]->setTexture("mix_flor_Level_2_5.png");
        setMark(items[3], ItemState::Available);
        slideIn(items[3], 3, 0.5);
        break;
    default:
        break;
    }
}

void level_2::hint_action() {
    if (holding()) return;
    if (recipeProgress <= 3) {
        // The eggs go in any order: point at the lowest-numbered one still on the stand.
        int egg = 0;
        for (int i = 0; i < 4; ++i) {
            if (eggs[i]->isVisible()) {
                egg = i + 1;
                break;
            }
        }
        // At most three eggs are used here and nothing is held, so one is still visible and egg is
        // 1 to 4. With eggs 1 and 3 gone, for example, the step becomes Egg2.
        goToStep(Step(egg));
    }
    hintHand->stopAllActions();
    touch_true();
    int n = stepNumber();
    if (n < int(Step::Egg1) || n > int(Step::Flour)) return;
    const HintPath& path = kHintPaths[n - 1];
    // The mixer's beaters hang 150 below the finger: unless the recipe is strict its glide
    // ends where they meet the batter.
    Vec2 end = !strictRecipe() && step() == Step::Mixer ? kMixerInBatter : path.end;
    hintLoop(path.start, path.start, end, true);
}

void level_2::egg_Sound() {
    audio().playEffect("egg break.mp3");
}

void level_2::milk_Sound() {
    audio().playEffect("Pouring Drink.mp3");
}

void level_2::flor_partical() {
    // Runs 0.8 seconds after a drop that has already advanced recipeProgress: 5 means the sugar is
    // falling, 9 the flour, and 7 lies between them.
    if (recipeProgress < 7) {
        sugarStream->resetSystem();
    } else {
        audio().playEffect("add flour.mp3");
        flourStream->resetSystem();
    }
}

// --- Touches ------------------------------------------------------------------------------

void level_2::onTouchBegan(Vec2 p) {
    tryNextButton(p, [] { return level_3::createScene(); });
    for (int i = 1; i <= 4; ++i) {
        Sprite* egg = eggs[i - 1];
        // An egg's visibility is its state: a hidden one is in hand or already in the bowl and
        // cannot be picked. The loop goes on after a hit, so where two eggs overlap the
        // higher-numbered one is picked last.
        if (egg->getBoundingBox().containsPoint(p) && !touchLock && egg->isVisible()) {
            dragEgg->setTexture("Level_2_Egg.png");
            dragEgg->setRotation(0);
            pick(Held(i));
        }
    }
    for (int i = int(Held::Sugar); i <= int(Held::Flour); ++i) {
        Sprite* item = items[i - int(Held::Sugar)];
        if (item->getBoundingBox().containsPoint(p) && !touchLock && isPickable(item)) {
            // A pass that ended in the bowl leaves this flag set. Without the reset the next pick
            // would start with the mixer already held between the bowl's walls.
            inBowlFlag = false;
            pick(Held(i));
        }
    }
}

int level_2::heldEgg() const {
    int h = int(heldItem());
    return h >= int(Held::Egg1) && h <= int(Held::Egg4) ? h : 0;
}

void level_2::onTouchMoved(Vec2 p) {
    if (int egg = heldEgg()) {
        // The egg on the stand is hidden at the first move and dragEgg goes with the finger
        // instead, so a tap without a move leaves the stand as it was.
        eggs[egg - 1]->setVisible(false);
        dragEgg->setPosition(p);
        if (reachesCircle(p)) dropEgg(egg);
        return;
    }
    switch (heldItem()) {
    case Held::Sugar:
        items[0]->setPosition(p);
        if (reachesCircle(p)) dropSugar();
        break;
    case Held::Butter:
        items[1]->setPosition(p);
        if (reachesCircle(p)) dropButter();
        break;
    case Held::Milk:
        items[2]->setPosition(p);
        if (reachesCircle(p)) dropMilk();
        break;
    case Held::Mixer:
        dragMixer(p);
        break;
    case Held::Flour:
        items[4]->setPosition(p);
        if (reachesCircle(p)) dropFlour();
        break;
    default:
        break;
    }
}

void level_2::onTouchEnded(Vec2) {
    if (int egg = heldEgg()) { // back onto the stand where it was
        hintCircle->setVisible(false);
        eggs[egg - 1]->setVisible(true);
        park(dragEgg);
        letGo();
        hintAfter(0.5);
        return;
    }
    switch (heldItem()) {
    case Held::Sugar:
    case Held::Butter:
    case Held::Milk:
    case Held::Flour: {
        // Held numbers from Sugar on map to items from index 0. The mark is untouched, so the
        // returned item can be picked again.
        int k = int(heldItem()) - int(Held::Sugar);
        hintCircle->setVisible(false);
        items[k]->runAction(moveTo(0.2, itemHome[k]));
        letGo();
        hintAfter(0.5);
        break;
    }
    case Held::Mixer:
        releaseMixer();
        break;
    default:
        break; // a drop has already let go
    }
}

// --- Drops --------------------------------------------------------------------------------

void level_2::dropEgg(int i) {
    hintCircle->setVisible(false);
    crackAnim->setVisible(true);
    later("egg_Sound", 0.5, [this] { egg_Sound(); });
    // A crack still playing from the last egg is stopped first, or its hide() could make this one
    // vanish early.
    crackAnim->stopAllActions();
    crackAnim->runAction(sequence(animate(frames("Level_2_Egg_Ani_%d.png", 1, 3), 0.5), hide()));
    park(dragEgg);
    yolks[i - 1]->setPosition(yolkSpot[i - 1]);
    yolks[i - 1]->runAction(sequence(delay(1.0), show()));
    letGo();
    celebrationBurst->setPosition(bowlBack->getPosition());
    later("partical_reset", 1.5, [this] { partical_reset(); });
    recipeProgress += 1;
    if (recipeProgress == 4)
        later("first_effect", 1.8, [this] { first_effect(); });
    else
        hintAfter(1.8);
}

void level_2::dropSugar() {
    hintCircle->setVisible(false);
    letGo();
    // Each pour here tips past level, its opening down toward the bowl, its lip on the stream.
    items[0]->runAction(pour({675, 473}, -110, 1.0, {1530, 420}));
    setMark(items[0], ItemState::Unavailable);
    items[1]->runAction(sequence(delay(2.5), fadeTo(0, opacityOf(ItemState::Available))));
    later("flor_partical", 0.8, [this] { flor_partical(); });
    sugarStream->setPosition(designPoint(634, 416));
    later("partical_reset", 0.9, [this] { partical_reset(); });
    // The butter already lies on the table, so the step moves on here without first_effect.
    // recipeProgress goes from 4 to 5, which flor_partical then reads.
    goToStep(Step::Butter);
    recipeProgress += 1;
    celebrationBurst->setPosition(bowlBack->getPosition());
    // The recipe's hand points at the butter half a second before it can be taken.
    hintAfter(strictRecipe() ? 2.0 : 2.6);
}

void level_2::dropButter() {
    hintCircle->setVisible(false);
    letGo();
    audio().playEffect("cloth_in_bucket_put_sound.mp3");
    items[1]->runAction(pour({634, 480}, -110, 1.2, {1530, 457}));
    setMark(items[1], ItemState::Unavailable);
    butterLump->stopAllActions();
    // The lump shrinks from 0.8 to 2.0 seconds after the drop; the stream and the melting in the
    // bowl start at the same 0.8.
    butterLump->runAction(sequence(delay(0.8), scaleTo(1.2, 0.0f, 0.0f)));
    butterMelt->setVisible(true);

    butterStream->setColor({250, 177, 71});
    butterStream->setPosition(designPoint(580, 335));
    butterStream->stopAllActions();
    butterStream->runAction(sequence(delay(0.8), show(),
                                     animate(frames("milk_Drop_%d.png", 1, 4), 0.1), delay(0.8),
                                     moveTo(0, parkingPoint())));
    // The wobble runs beside the one-shot stream action and repeats for good, which is why
    // stopAllActions comes before both. Its x scale stays at -1.0 to keep the stream mirrored as
    // init set it.
    butterStream->runAction(
        repeatForever(sequence(scaleTo(0.1, -1.0f, 0.9f), scaleTo(0.1, -1.0f, 1.0f))));
    butterMelt->stopAllActions();
    butterMelt->runAction(
        sequence(delay(0.8), animate(frames("Level_2_Butter_Ani_%d.png", 1, 6), 0.2)));

    items[2]->runAction(sequence(delay(0.8), fadeTo(0, opacityOf(ItemState::Available))));
    celebrationBurst->setPosition(designPoint(568, 190));
    later("partical_reset", 2.1, [this] { partical_reset(); });
    goToStep(Step::Milk);
    recipeProgress += 1;
    hintAfter(2.7);
}

void level_2::dropMilk() {
    hintCircle->setVisible(false);
    letGo();
    items[2]->runAction(pour({395, 444}, 110, 2.7, {-530, 383}));
    setMark(items[2], ItemState::Unavailable);
    // This makes 7, and first_effect acts on it 3 seconds later by bringing in the mixer.
    recipeProgress += 1;
    later("first_effect", 3.0, [this] { first_effect(); });

    milkStream->stopAllActions();
    later("milk_Sound", 1.2, [this] { milk_Sound(); });
    celebrationBurst->setPosition(designPoint(568, 190));
    // The stream pours once; only its wobble goes on.
    runStream(milkStream, frames("milk_Drop_%d.png", 1, 4));
    batter[0]->stopAllActions();
    batter[0]->setVisible(true);
    batter[0]->runAction(
        sequence(delay(0.8), animate(frames("Level_2_Milk_Ani_%d.png", 1, 6), 0.37)));
    later("partical_reset", 3.0, [this] { partical_reset(); });
}

void level_2::dropFlour() {
    hintCircle->setVisible(false);
    letGo();
    setMark(items[4], ItemState::Unavailable);
    items[4]->setScaleX(-scaleX());
    items[4]->runAction(pour({662, 507}, -110, 2.0, {-530, 420}));
    // The first mixing faded the heap out while it was still at scale 0, so the zero-length fade
    // makes it opaque again before it grows. Without that the flour would stay invisible in the
    // bowl.
    flourHeap->runAction(
        sequence(fadeTo(0, kOpaque), delay(1.2), scaleTo(2.0, 1.2f * baseScale())));
    later("flor_partical", 0.8, [this] { flor_partical(); });
    flourStream->setPosition(designPoint(617, 448));
    celebrationBurst->setPosition(designPoint(568, 190));
    later("partical_reset", 1.9, [this] { partical_reset(); });
    recipeProgress = 9;
    later("first_effect", 2.5, [this] { first_effect(); });
}

// --- Mixing -------------------------------------------------------------------------------

void level_2::dragMixer(Vec2 p) {
    stillMixer.moved();
    items[3]->setVisible(false);
    blenderSound();
    mixer->setLocalZOrder(2);
    const float drop = 150 * scaleY();
    if (!inBowlFlag) {
        // Free: above the rim it draws in front of the bowl.
        if (p.y > 400) mixer->setLocalZOrder(10);
        mixer->setPosition(p);
        mixProbe->setPosition(p.x, p.y - drop);
        // The first contact with the batter switches to the bounded movement below, which lasts
        // until the mixer is released or the pass ends.
        if (probeInBatter()) {
            chack_Flaver_mix();
            inBowlFlag = true;
            if (!strictRecipe()) stillMixer.start(mixProbe, [this] { mixHeldStill(); });
        }
        return;
    }
    // In the bowl: the mixer slides between its walls and never sinks below the rim.
    const float left = 565 * scaleX() - 25, right = 670 * scaleX() - 25;
    const float low = 343 * scaleY();
    Vec2 at = p;
    Vec2 probe{p.x, p.y - drop};
    // At scale 1 a finger at {500, 300} puts the mixer at {540, 343} and the probe at {465, 175}.
    // Upward there is no limit, so raising the finger far enough takes the probe out of the batter
    // and pauses the mixing.
    if (p.x < 540) {
        at.x = left;
        probe.x = 465 * scaleX();
    } else if (p.x > 645) {
        at.x = right;
        probe.x = 570 * scaleX();
    }
    if (p.y < 318) {
        at.y = low;
        probe.y = 175 * scaleY();
    }
    mixer->setPosition(at);
    mixProbe->setPosition(probe);
    // Mixing comes after both positions are set, because the call that ends the pass parks the
    // mixer, and a later setPosition would bring it back into the bowl.
    if (probeInBatter()) chack_Flaver_mix();
}

// The layers share one spot, so the box of batter[0] stands for the whole batter; opacity plays no
// part in the test.
bool level_2::probeInBatter() const {
    return mixProbe->getBoundingBox().intersectsRect(batter[0]->getBoundingBox());
}

void level_2::mixHeldStill() {
    // The ticks begun in dragMixer go on after the mixer is released and through later steps, so
    // each tick has to check anew that the mixer is held, in the bowl and touching the batter.
    if (heldItem() != Held::Mixer || !inBowlFlag || !fingerDown() || !probeInBatter()) return;
    blenderSound();
    chack_Flaver_mix();
}

void level_2::releaseMixer() {
    inBowlFlag = false;
    audio().stopAllEffects();
    blenderFlag = false;
    hintCircle->setVisible(false);
    // dragMixer hid the table picture without moving it, so it reappears where it was. The layers
    // keep their opacity, and the next pick goes on with the same pass.
    items[3]->setVisible(true);
    park(mixer);
    later("touch_true", 0.5, [this] { touch_true(); });
    letGo();
}

// Does one step of mixing per call, on the first layer that is not yet full. At kMixStep 3 a layer
// takes 85 calls, so the four fill in 340 and call 341 ends the pass.
void level_2::chack_Flaver_mix() {
    hintCircle->setVisible(false);
    if (!isFull(batter[1])) {
        // The first quarter also stirs away what lies on top: eggs, melted butter, flour.
        raiseOpacity(batter[1]);
        for (Sprite* yolk : yolks)
            lowerOpacity(yolk);
        lowerOpacity(butterMelt);
        lowerOpacity(flourHeap);
        return;
    }
    for (int i = 2; i <= 4; ++i) {
        if (!isFull(batter[i])) {
            raiseOpacity(batter[i]);
            return;
        }
    }
    endMixingPass();
}

void level_2::endMixingPass() {
    audio().stopAllEffects();
    audio().playEffect("particle_sparkle.mp3");
    celebrationBurst->resetSystem();
    items[3]->setVisible(true);
    park(mixer);
    // Nothing is held after this, so lifting the finger does not reach releaseMixer; stopping the
    // sound and parking the mixer are therefore done here as well.
    letGo();
    if (firstMixFlag) {
        // Done: the mixer is used up, so it cannot be taken again on its way out.
        setMark(items[3], ItemState::Unavailable);
        later("touch_true", 0.5, [this] { touch_true(); });
        finishLevel();
    } else {
        firstMixFlag = true;
        // Goes from 7 to 8, which makes first_effect bring in the flour.
        recipeProgress += 1;
        later("first_effect", 0.5, [this] { first_effect(); });
    }
    items[3]->runAction(sequence(delay(0.5), moveTo(0.5, designPoint(1500, 304))));
}
