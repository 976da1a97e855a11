/*
 * Builds the nodes the levels share and runs their common behaviour: touches, hints, picks, pours
 * and the end of a level. Touches are turned into layer space and handed to the level's own
 * handlers. A hint started here is noted, which re-arms the idle watch; when that fires with
 * nothing going on, it asks the level for its hint again. The hint, burst and button methods work
 * on nodes that the add methods create, so a level must add those first.
 */
#include "levels/LevelBase.h"

#include "ads/AdNetwork.h"
#include "app/Assets.h"
#include "app/GameState.h"
#include "app/Layout.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Check.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "levels/Guidance.h"
#include "scenes/SettingPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ck;

Vec2 designPoint(Vec2 p) {
    return designPoint(p.x, p.y);
}

// The mode is read once and stays fixed for the life of the level.
LevelBase::LevelBase() : m_strict(guidance::strictRecipe()) {}

void LevelBase::partical_reset() {
    audio().stopAllEffects();
    audio().playEffect(asset::kParticleSound);
    CK_FAIL_NULL(celebrationBurst, "a level reset its celebration burst without one");
    celebrationBurst->resetSystem();
}

// The finger flag changes before the level's handler runs, so the handler sees the new state. The
// idle watch is re-armed last, so its full wait counts from the lifted finger.
void LevelBase::createTouchListener() {
    auto listener = std::make_unique<TouchListener>();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t) {
        m_fingerDown = true;
        onTouchBegan(convertToNodeSpace(t.front()->getLocation()));
    };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t) {
        onTouchMoved(convertToNodeSpace(t.front()->getLocation()));
    };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t) {
        m_fingerDown = false;
        onTouchEnded(convertToNodeSpace(t.front()->getLocation()));
        watchIdle();
    };
    touchListener = addEventListener(std::move(listener));
}

Sprite* LevelBase::addSprite(const std::string& image, Vec2 p, int z, const std::string& name,
                             float scale) {
    auto s = Sprite::create(image);
    s->setPosition(designPoint(p));
    s->setScale(scale * baseScale());
    return addChild(std::move(s), z, name);
}

ParticleSystem* LevelBase::addStoppedParticles(const std::string& plist, Vec2 p, int z,
                                               const std::string& name) {
    auto ps = ParticleSystem::create(plist);
    ps->setPosition(designPoint(p));
    ps->setScale(baseScale());
    ps->stopSystem();
    return addChild(std::move(ps), z, name);
}

ActionPtr LevelBase::pulseForever() {
    return repeatForever(
        sequence(scaleTo(0.5, 0.9f * baseScale()), scaleTo(0.5, 1.0f * baseScale())));
}

// Can be called on every mixer move: the flag lets one call through, and the delayed sound_Off
// opens it again 3.05 s later.
void LevelBase::blenderSound() {
    if (blenderFlag) return;
    blenderFlag = true;
    audio().playEffect("blender.mp3");
    later("sound_Off", 3.05, [this] { sound_Off(); });
}

ActionPtr LevelBase::pressAnimation() {
    return sequence(scaleTo(0.2, 0.9f * scaleX(), 0.9f * scaleY()),
                    scaleTo(0.2, 1.0f * scaleX(), 1.0f * scaleY()));
}

Sprite* LevelBase::addChildSprite(Node* parent, const std::string& image, Vec2 rawPosition, int z,
                                  const std::string& name, float rawScale) {
    auto s = Sprite::create(image);
    s->setPosition(rawPosition);
    s->setScale(rawScale);
    return parent->addChild(std::move(s), z, name);
}

bool LevelBase::reachesCircle(Vec2 p) const {
    CK_FAIL_NULL_V(hintCircle, false, "a level asked for its hint circle without one");
    Rect reach(p.x, p.y, 20 * scaleX(), 20 * scaleY());
    return reach.intersectsRect(hintCircle->getBoundingBox());
}

void LevelBase::addBackgroundAndItemPanel() {
    background = addSprite(asset::kLevelBackground, {568, 320}, 0, level_names::background);
    static const Vec2 panelPoints[5] = {{930, 820}, {770, 820}, {770, 820}, {593, 820}, {435, 820}};
    for (int i = 0; i < 5; ++i) {
        char image[32];
        // Image numbers start at 1 and node names at 0: penal_bojcet_1.png becomes itemPanel[0].
        std::snprintf(image, sizeof image, "penal_bojcet_%d.png", i + 1);
        itemPanel[i] = addSprite(image, panelPoints[i], 0, indexed(level_names::itemPanel, i));
    }
}

void LevelBase::addHintHand(int z) {
    auto hand = Sprite::create(asset::kHintHand);
    hand->setPosition(parkingPoint());
    hand->setScale(0.7f * baseScale());
    hand->setVisible(false);
    hintHand = addChild(std::move(hand), z, level_names::hintHand);
}

// The pulse starts now and runs on while the circle is hidden, so showing or hiding it later is
// only a visibility change.
void LevelBase::addHintCircle(Vec2 p) {
    hintCircle = addSprite(asset::kHintCircle, p, 500, level_names::hintCircle);
    hintCircle->setVisible(false);
    hintCircle->runAction(pulseForever());
}

void LevelBase::addCelebrationBurst() {
    celebrationBurst =
        addStoppedParticles(asset::kCelebrationBurst, {525, 200}, 100, "celebrationBurst");
}

// Without a panel from create, settingsPanel stays null and the level goes on.
void LevelBase::addSettingsPanel() {
    auto panel = SettingPanel::create();
    if (!panel) return;
    panel->setPosition(designPoint(-320, 80));
    panel->setScale(baseScale());
    settingsPanel = addChild(std::move(panel), 100, "settingsPanel");
}

// Hidden also means not yet usable: tryNextButton ignores the button until finishLevel's delayed
// show.
void LevelBase::addNextButton() {
    nextButton = addSprite(asset::kNextButton, {1023, 594}, 100, level_names::nextButton);
    nextButton->setVisible(false);
    nextButton->runAction(pulseForever());
}

void LevelBase::addCompletionBurst(bool levelOne) {
    auto ps = ParticleSystem::create(asset::kCompletionBurst);
    ps->setPosition(levelOne ? designPoint(568, 800) : Vec2(512, 800));
    ps->setScale(scaleX(), scaleY());
    ps->stopSystem();
    completionBurst = addChild(std::move(ps), 101, "completionBurst");
}

void LevelBase::addBanner() {
    bannerBandMarker = addBannerBandMarker(this);
}

void LevelBase::requestInterstitialSoon() {
    runAction(sequence(delay(0.7), call([] { AdNetwork::getInstance()->showInterstitial(); })));
}

void LevelBase::hintLoop(Vec2 place, Vec2 start, Vec2 target, bool toCircle) {
    CK_FAIL_NULL(hintHand, "a level showed its hint without a hint hand");
    hintHand->setPosition(designPoint(place));
    glide(designPoint(start), designPoint(target), toCircle);
}

// Each round shows the hand, jumps to the start with a zero-length move, then glides for 1.0 s.
// The end point is adjusted before the action is built, so the noted hint holds the point the hand
// really reaches.
void LevelBase::glide(Vec2 from, Vec2 to, bool toCircle) {
    CK_FAIL_NULL(hintHand, "a level showed its hint without a hint hand");
    if (toCircle && !m_strict && hintCircle) {
        to = intoCircle(to);
        hintCircle->setVisible(true);
    }
    hintHand->runAction(repeatForever(sequence(show(), moveTo(0, from), moveTo(1.0, to))));
    noteHint(from, to, false);
}

void LevelBase::hintBlink(Vec2 place) {
    CK_FAIL_NULL(hintHand, "a level showed its hint without a hint hand");
    Vec2 at = designPoint(place);
    hintHand->setPosition(at);
    hintHand->runAction(repeatForever(blink(1.0, 1)));
    noteHint(at, at, true);
}

// The circle is moved as well as shown, so reachesCircle and intoCircle measure from this target
// until the circle is placed again.
void LevelBase::hintTap(Vec2 target) {
    CK_FAIL_NULL(hintHand, "a level showed its hint without a hint hand");
    CK_FAIL_NULL(hintCircle, "a level pointed at something without its hint circle");
    // Where the recipe's own blink stands beside the oven switch it points at.
    hintHand->setPosition(target + Vec2(10 * scaleX(), -18 * scaleY()));
    hintHand->runAction(repeatForever(blink(1.0, 1)));
    hintCircle->setPosition(target);
    hintCircle->setVisible(true);
    noteHint(target, target, true);
}

Vec2 LevelBase::intoCircle(Vec2 to) const {
    Vec2 c = hintCircle->getPosition();
    Size size = hintCircle->getContentSize();
    // The circle pulses between 0.9 and 1 of its size: inside even at its smallest.
    float halfW = 0.45f * size.width * baseScale(), halfH = 0.45f * size.height * baseScale();
    // With a circle 100 wide and a base scale of 1, halfW is 45: a target 40 to the side is kept,
    // one 50 to the side becomes the centre.
    if (std::abs(to.x - c.x) <= halfW && std::abs(to.y - c.y) <= halfH) return to;
    return c;
}

// Hiding alone would not last, since the repeating hint shows the hand again. Stopping its actions
// also brings the running count to zero, which idleCheck needs before it will start another hint.
void LevelBase::stopHintHand() {
    CK_FAIL_NULL(hintHand, "a level stopped its hint without a hint hand");
    hintHand->stopAllActions();
    hintHand->setVisible(false);
    if (!m_strict && hintCircle) hintCircle->setVisible(false);
}

// The fixed key means that each call restarts the one countdown rather than adding a second.
void LevelBase::watchIdle() {
    if (m_strict) return;
    later("idle_hint", guidance::kIdleHintSeconds, [this] { idleCheck(); });
}

// Re-arms before the other tests, so a check that finds the level busy is followed by another 5 s
// later. Only a finished level ends the chain.
void LevelBase::idleCheck() {
    if (m_finished) return;
    watchIdle();
    // A finger on the screen is at work; a hint on its way or on show needs no other.
    if (m_fingerDown || isReviewRunning || !hintHand) return;
    // An opening or hint already scheduled under these names will come by itself; starting one now
    // would double it.
    if (isScheduled("hint_action") || isScheduled("first_effect")) return;
    if (hintHand->runningActionCount() > 0) return;
    hint_action();
}

// Setting the finished flag first keeps the idle watch from bringing back a hint during the
// ending. The button's show is delayed by 1.4 s, and until then taps on it do nothing.
void LevelBase::finishLevel() {
    m_finished = true;
    audio().playEffect(asset::kCheerSound);
    CK_FAIL_NULL(completionBurst, "a level finished without its completion burst");
    CK_FAIL_NULL(nextButton, "a level finished without its next button");
    completionBurst->resetSystem();
    nextButton->runAction(sequence(delay(1.4), show()));
    requestInterstitialSoon();
}

bool LevelBase::tryNextButton(Vec2 p, const SceneFactory& next) {
    CK_FAIL_NULL_V(nextButton, false, "a level looked for its next button without one");
    CK_FAIL_NULL_V(touchListener, false, "a level left without its touch listener");
    if (!nextButton->isVisible() || !nextButton->getBoundingBox().containsPoint(p)) return false;
    audio().playEffect(asset::kTapSound);
    // Turned off before the fade starts, so a second tap during the 0.5 s cannot replace the scene
    // again.
    touchListener->setEnabled(false);
    // The endless pulse also sets the scale and would fight the press animation.
    nextButton->stopAllActions();
    nextButton->runAction(pressAnimation());
    Director::instance().replaceSceneWithFade(next(), 0.5);
    return true;
}

// Both coordinates fall in 9000 to 9999: a draw of 123456 gives 9456.
Vec2 LevelBase::parkingPoint() {
    uint32_t a = randomU32();
    uint32_t b = randomU32();
    return {9000.0f + float(a % 1000), 9000.0f + float(b % 1000)};
}

void LevelBase::park(Node* node) {
    node->setPosition(parkingPoint());
}

// The lock is set here but not released, so the level has to clear it once its opening is over.
// The pending first_effect also holds back the idle hint.
void LevelBase::finishSetUp() {
    touchLock = true;
    later("first_effect", 1.0, [this] { first_effect(); });

    addCompletionBurst(false);
    addBanner();
}

void LevelBase::pickSomething(int held, bool showCircle) {
    audio().playEffect(asset::kPickSound);
    // Must come before the circle is shown: outside strict mode this call hides the circle too.
    stopHintHand();
    m_held = held;
    touchLock = true;
    if (!showCircle) return;
    CK_FAIL_NULL(hintCircle, "a level showed its hint circle without one");
    hintCircle->setVisible(true);
}

// Takes 1.6 s plus the hold, and longer if beforeExit has a duration: a hold of 2.0 gives 3.6 s.
ActionPtr LevelBase::pour(Vec2 point, float angle, double hold, Vec2 exit, ActionPtr beforeExit) {
    std::vector<ActionPtr> steps;
    steps.push_back(moveTo(0.3, designPoint(point)));
    steps.push_back(rotateTo(0.5, angle));
    steps.push_back(delay(hold));
    steps.push_back(rotateTo(0.5, 0));
    if (beforeExit) steps.push_back(std::move(beforeExit));
    steps.push_back(moveTo(0.3, designPoint(exit)));
    return sequence(std::move(steps));
}

// Two actions run side by side, the pulse and the show-to-hide sequence. Started together with a
// pour, the 0.8 s delay matches its 0.3 s move and 0.5 s tilt, so the stream appears as the tilt
// ends. Four frames then take 0.8 s, and it hides at 3.6 s.
void LevelBase::runStream(Sprite* stream, std::vector<std::string> frames, float xFactor) {
    stream->runAction(repeatForever(sequence(scaleTo(0.1, xFactor * scaleX(), 0.9f * scaleY()),
                                             scaleTo(0.1, xFactor * scaleX(), 1.0f * scaleY()))));
    stream->runAction(
        sequence(delay(0.8), show(), animate(std::move(frames), 0.2), delay(2.0), hide()));
}

// The pattern needs exactly one int conversion. Names longer than 63 characters are cut, and a
// last below first gives an empty list.
std::vector<std::string> LevelBase::frames(const char* pattern, int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, pattern, i);
        out.emplace_back(file);
    }
    return out;
}

std::string LevelBase::indexed(const std::string& name, int i) {
    return name + "[" + std::to_string(i) + "]";
}

// The sum is made and capped as an int before narrowing, so it cannot wrap past the top. The cap
// also makes the last step land exactly on the full mark, which isPickable requires.
void LevelBase::raiseOpacity(Node* layer) {
    layer->setOpacity(uint8_t(std::min<int>(level_marks::kOpaque, layer->getOpacity() + kMixStep)));
}

// The same in reverse: a step larger than what is left stops at the clear mark instead of wrapping
// to a high opacity.
void LevelBase::lowerOpacity(Node* layer) {
    layer->setOpacity(uint8_t(std::max<int>(level_marks::kClear, layer->getOpacity() - kMixStep)));
}
