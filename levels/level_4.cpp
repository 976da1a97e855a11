/*
 * Runs the cake-cutting scene as a loop driven by cutIndex, which picks the arrow, the gate
 * positions and the cake picture. A touch on the start gate takes hold of a swipe, moves mark that
 * gate crossed, and reaching the end gate then makes the cut. Each cut advances cutIndex and sets
 * out the arrow and gates for the next one, until the eleventh ends the level.
 */
#include "levels/level_4.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "app/SceneFactory.h"
#include "engine/audio/AudioEngine.h"
#include "levels/level_5.h"

#include <cstdio>

using namespace ck;

namespace {
constexpr int kLastCut = 11;
constexpr float kRawShift = 68; // the cut table and the hand path are drawn 68 raw to the right
using level_marks::setTagMark;
using level_marks::StartGate;

struct Cut {
    float x, y;
    int angle;
};
// Row c - 1 holds cut c: a raw position and the arrow's angle. The first four rows use arrow1, the
// rest arrow2.
constexpr Cut kCuts[kLastCut] = {{492, 212, 0},   {495, 230, 0},   {490, 250, 0},   {485, 274, 0},
                                 {383, 238, 0},   {418, 240, 0},   {462, 229, -10}, {498, 235, -15},
                                 {536, 231, -20}, {575, 235, -25}, {606, 232, -33}};
} // namespace

std::unique_ptr<Scene> level_4::createScene() {
    return makeScene<level_4>(level_4_names::scene);
}

bool level_4::init() {
    isReviewRunning = false;
    createTouchListener();

    addBackgroundAndItemPanel();
    addSettingsPanel();
    cakeBase = addSprite("main_item_11_2.png", {-500, 210}, 2, "cakeBase", 0.6f);
    cake = addSprite("plate_mix_main_1.png", {-485, 224}, 10, level_4_names::cake);
    for (int c = 1; c <= kLastCut; ++c) {
        const Cut& cut = kCuts[c - 1];
        // The shift is added after scaling, so it stays 68 layer points at any scale: cut 1 lies
        // at x = 492 * scaleX() + 68.
        cutPoints[c] = {cut.x * scaleX() + kRawShift, cut.y * scaleY()};
        cutAngles[c] = cut.angle;
    }
    arrow1 = addSprite("arrow_1.png", {0, 0}, 10, level_4_names::arrow1);
    arrow1->setPosition(cutPoints[1]);
    arrow1->setVisible(false);
    arrow2 = addSprite("arrow_2.png", {0, 0}, 10, level_4_names::arrow2);
    arrow2->setPosition(cutPoints[5]);
    arrow2->setVisible(false);
    startGate = addSprite(asset::kHintCircle, {665, 212}, -11, level_4_names::startGate, 0.8f);
    endGate = addSprite(asset::kHintCircle, {340, 212}, -11, level_4_names::endGate, 0.8f);
    addHintHand(10);
    hintHand->setVisible(true); // parked off screen, so it need not hide
    // The recipe has no circle here; otherwise one shows where each swipe ends.
    if (!strictRecipe()) addHintCircle({340, 212});
    addNextButton();
    addCelebrationBurst();

    cutIndex = 1;
    goToStep(Step::Cutting);
    finishSetUp();
    return true;
}

void level_4::first_effect() {
    // The recipe's first hand comes before the arrow and the gates of the first cut.
    hintAfter(strictRecipe() ? 1.0 : 1.6);
    cakeBase->runAction(moveTo(0.5, designPoint(568, 210)));
    cake->runAction(moveTo(0.5, designPoint(553, 224)));
    later("arrow_action", 1.5, [this] { arrow_action(); });
}

void level_4::hint_action() {
    if (holding()) return;
    hintHand->stopAllActions();
    if (!strictRecipe()) {
        // What the hand shows can be done at once.
        touch_true();
        // Along the cut the arrow shows: from its start gate to its end gate.
        if (cutIndex > kLastCut) return;
        Vec2 from, to;
        gatePoints(cutIndex, from, to);
        hintHand->setPosition(from);
        hintCircle->setPosition(to);
        hintCircle->setVisible(true);
        glide(from, to, false);
        return;
    }
    later("touch_true", 1.0, [this] { touch_true(); });
    // This hand path is the same for every cut; the zero-time move puts the hand back at the start
    // on each repeat.
    Vec2 start = designPoint(683, 195) + Vec2(kRawShift, 0);
    Vec2 target = designPoint(360, 195) + Vec2(kRawShift, 0);
    hintHand->setPosition(start);
    hintHand->runAction(repeatForever(sequence(show(), moveTo(0, start), moveTo(1.0, target))));
}

// Cuts 1 to 4 run from right to left at one height. Later cuts run towards higher y, leaning with
// the angle: cut 5 (angle 0) gives d = 20, from x - 20 to x + 20, while cut 11 (angle -33) gives d
// = -13, from x + 13 to x - 13.
void level_4::gatePoints(int c, Vec2& start, Vec2& end) const {
    Vec2 p = cutPoints[c];
    if (c <= 4) {
        start = {p.x + 165, p.y};
        end = {p.x - 150, p.y};
    } else {
        float d = float(cutAngles[c]) + 20;
        start = {p.x - d, p.y - 45};
        end = {p.x + d, p.y + 45};
    }
}

// Needs cutIndex from 1 to 11, so makeCut returns to it only while a cut is left.
void level_4::arrow_action() {
    int c = cutIndex;
    Vec2 p = cutPoints[c];
    float angle = float(cutAngles[c]);
    Vec2 start, end;
    gatePoints(c, start, end);
    (c <= 4 ? arrow1 : arrow2)->runAction(sequence(moveTo(0, p), rotateTo(0, angle), show()));
    startGate->runAction(moveTo(0, start));
    endGate->runAction(moveTo(0, end));
}

void level_4::onTouchBegan(Vec2 p) {
    if (isReviewRunning) return;
    // Once the last cut is made the gates stay put, and there is no thirteenth frame to cut to.
    if (cutIndex <= kLastCut && startGate->getBoundingBox().containsPoint(p) && !touchLock) {
        touchLock = true;
        // The split at 5 must match the c <= 4 tests in gatePoints and arrow_action, or makeCut
        // would hide the wrong arrow.
        hold(cutIndex < 5 ? Held::CrossCut : Held::LengthCut);
        stopHintHand();
        return;
    }
    tryNextButton(p, [] { return level_5::createScene(); });
}

void level_4::onTouchMoved(Vec2 p) {
    if (isReviewRunning || !holding()) return;
    Rect reach(p.x, p.y, 200 * scaleX(), 200 * scaleY());
    if (reach.intersectsRect(startGate->getBoundingBox()))
        setTagMark(startGate, StartGate::Crossed);
    // The start gate is tested first, so a single move that reaches both gates already makes the
    // cut.
    if (reach.intersectsRect(endGate->getBoundingBox()) && startGateState() == StartGate::Crossed)
        makeCut();
}

void level_4::makeCut() {
    // Read before letGo ends the hold, because the kind still decides which arrow to hide.
    Held kind = heldItem();
    // The next swipe has to cross the start gate afresh.
    setTagMark(startGate, StartGate::Waiting);
    letGo();
    ++cutIndex;
    audio().playEffect("cut.mp3");
    char frame[40];
    // cutIndex has already moved on, so the first cut loads frame 2 and the eleventh frame 12.
    std::snprintf(frame, sizeof frame, level_4_names::cakeFrameImage, cutIndex);
    cake->setTexture(frame);
    (kind == Held::CrossCut ? arrow1 : arrow2)->setVisible(false);
    later("touch_true", 0.5, [this] { touch_true(); });
    if (cutIndex <= kLastCut) {
        arrow_action();
        return;
    }
    celebrationBurst->setPosition(designPoint(490, 242));
    celebrationBurst->resetSystem();
    finishLevel();
}

// Lifting the finger early leaves cutIndex alone, so the same cut is tried again. After a finished
// cut nothing is held and this returns at once.
void level_4::onTouchEnded(Vec2) {
    if (isReviewRunning || !holding()) return;
    letGo();
    later("touch_true", 0.5, [this] { touch_true(); });
}
