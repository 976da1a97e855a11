/*
 * Puts a multiplication question in front of an action and runs the action only after the right
 * product is entered. guard() builds the gate, adds it to the running scene and calls start(),
 * which either asks or sits out a rest still running from an earlier gate. A wrong answer leads to
 * rest(), whose timer leads back to ask(), until finish() ends the gate by a pass, a close or a
 * timeout. Touches travel from onFingerDown() through onFingerUp() to press() and judge(), with
 * m_asking and m_done deciding what still counts.
 */
#include "scenes/ParentalGate.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"
#include "scenes/GateRest.h"

#include <cstdio>

using namespace ck;

namespace {

constexpr const char* kTag = "GATE";
constexpr const char* kPanel = "gate_panel.png";
constexpr const char* kTimes = "gate_times.png";
constexpr const char* kEquals = "gate_equals.png";
constexpr const char* kEntry = "gate_entry.png";
constexpr const char* kKey = "gate_key.png";
constexpr const char* kErase = "gate_erase.png";
constexpr const char* kEnter = "gate_enter.png";
constexpr const char* kRest = "gate_rest.png";
constexpr const char* kClose = "gate_close.png";
constexpr const char* kTimeoutKey = "gateTimeout";
constexpr const char* kWakeKey = "gateWake";
// 3 × 3 is the one product below ten; every other has two digits.
constexpr int kLowestAnswer = 10;

// Design points. The question row on the panel's cream band: factor, times, factor, equals,
// the entry. The keypad below: two rows of six keys, a narrow gap down the middle, so the
// review prompt's rate button (568, 215) lies between keys, not under one.
constexpr float kQuestionY = 432;
constexpr float kFactor1X = 330, kTimesX = 402, kFactor2X = 474, kEqualsX = 546;
constexpr float kEntryX = 696, kTypedDx = 64;
constexpr float kTypedScale = 0.8f;
constexpr float kKeyRowY[2] = {270, 165};
// The columns run from x 318 to 818; the middle pair stands at 518 and 618, which puts 568 halfway
// between them.
constexpr float kFirstKeyX = 318, kKeyDx = 100;
constexpr int kKeysPerRow = 6;
constexpr float kKeyDigitScale = 0.72f;
constexpr float kRestX = 568, kRestY = 218;
constexpr float kCloseX = 880, kCloseY = 512;

// Keypad order: 1 2 3 4 5 erase / 6 7 8 9 0 enter.
constexpr int kEraseIndex = 5;
constexpr int kEnterIndex = 11;

// Gives -1 for the two keys without a digit. Indexes 0 to 4 are the digits 1 to 5; in the second
// row the erase key has already taken one place, so indexes 6 to 9 equal their digits, and index
// 10 is 0.
int digitOfKey(int index) {
    if (index == kEraseIndex || index == kEnterIndex) return -1;
    if (index < kEraseIndex) return index + 1;
    return index == kEnterIndex - 1 ? 0 : index;
}

std::string digitImage(int d) {
    char name[32];
    std::snprintf(name, sizeof name, "gate_digit_%d.png", d);
    return name;
}

// GateRest keeps its times on this clock, so remaining() and miss() must both be given this value.
double now() {
    return Director::instance().time();
}

} // namespace

// The gate needs both the build setting and the absence of the launch option; either one alone can
// turn it off.
bool ParentalGate::enabled() {
    return build::kParentalGate && !LaunchOptions::instance().has("no-parental-gate");
}

// Draws both factors again until the product has two digits: 3 and 3 give 9 and go round once
// more, while 3 and 4 give 12 and are kept.
ParentalGate::Question ParentalGate::makeQuestion() {
    Question q;
    do {
        q.factors[0] = randomInt(kLowestFactor, kHighestFactor);
        q.factors[1] = randomInt(kLowestFactor, kHighestFactor);
    } while (q.product() < kLowestAnswer);
    return q;
}

// With the gate disabled the action runs at once, inside this call. Otherwise guard() returns
// while the question is still open, and the action runs later from finish(), so whatever it
// captures must live that long.
void ParentalGate::guard(const std::string& guards, std::function<void()> action) {
    if (!enabled()) {
        if (action) action();
        return;
    }
    Scene* running = Director::instance().getRunningScene();
    // A second request is dropped together with its action, not queued behind the open gate.
    if (running && running->getChildByName(kName)) {
        logf(LogLevel::Debug, kTag, "[%s] a gate is already open", guards.c_str());
        return;
    }
    auto gate = std::make_unique<ParentalGate>();
    gate->m_guards = guards;
    gate->m_action = std::move(action);
    if (!gate->init()) {
        // Nothing leaves the game without its gate.
        logf(LogLevel::Error, kTag, "[%s] the gate could not be set up", guards.c_str());
        return;
    }
    // Kept because ownership moves into the scene on the next line. The pointer is good only if
    // the add succeeds, so start() comes after that check.
    ParentalGate* shown = gate.get();
    if (!addToRunningScene(std::move(gate), kName)) return;
    shown->start();
}

bool ParentalGate::init() {
    if (!Overlay::init()) return false;
    place(kPanel, 568, 320, "gatePanel");

    // ask() swaps in the textures of the drawn factors; until then showQuestion(false) at the end
    // of init() keeps these hidden.
    m_factors[0] = place(digitImage(0), kFactor1X, kQuestionY, "gateFactor1");
    m_factors[1] = place(digitImage(0), kFactor2X, kQuestionY, "gateFactor2");
    m_questionNodes = {m_factors[0], m_factors[1], place(kTimes, kTimesX, kQuestionY, "gateTimes"),
                       place(kEquals, kEqualsX, kQuestionY, "gateEquals"),
                       place(kEntry, kEntryX, kQuestionY, "gateEntry")};
    for (int i = 0; i < kMaxDigits; ++i) {
        // The second digit sits on the entry's centre at x 696 and the first 64 to its left at
        // 632.
        Sprite* digit = place(digitImage(0), kEntryX + kTypedDx * float(i - 1), kQuestionY + 4,
                              "gateTyped" + std::to_string(i + 1), kTypedScale);
        digit->setVisible(false);
        m_typedDigits.push_back(digit);
    }

    for (int i = 0; i < 2 * kKeysPerRow; ++i) {
        // Column and row come from the remainder and the quotient: key 7 is column 1 of row 1, so
        // it stands at x 418, y 165.
        float x = kFirstKeyX + kKeyDx * float(i % kKeysPerRow);
        float y = kKeyRowY[i / kKeysPerRow];
        int digit = digitOfKey(i);
        std::string name = i == kEraseIndex   ? "gateErase"
                           : i == kEnterIndex ? "gateEnter"
                                              : "gateKey" + std::to_string(digit);
        Sprite* key = place(i == kEraseIndex   ? kErase
                            : i == kEnterIndex ? kEnter
                                               : kKey,
                            x, y, name);
        // The digit is a child of its key, placed in the key's own space, so it is shown and
        // hidden with the key and needs no entry in m_keys.
        if (digit >= 0) {
            auto face = Sprite::create(digitImage(digit));
            Size size = key->getContentSize();
            face->setPosition(size.width / 2, size.height / 2 + 4);
            face->setScale(kKeyDigitScale);
            key->addChild(std::move(face), 1, name + "Face");
        }
        m_keys.push_back(key);
    }
    m_restPicture = place(kRest, kRestX, kRestY, "gateRest");
    m_restPicture->setVisible(false);
    // Not part of m_questionNodes, so the close button stays visible and usable during a rest.
    m_close = place(kClose, kCloseX, kCloseY, "gateClose");
    showQuestion(false);
    return true;
}

// Closing a resting gate and opening a new one picks up the seconds that are left, without a new
// question.
void ParentalGate::start() {
    double left = GateRest::remaining(now());
    if (left > 0)
        rest(left);
    else
        ask();
}

void ParentalGate::ask() {
    m_question = makeQuestion();
    m_typed.clear();
    m_factors[0]->setTexture(digitImage(m_question.factors[0]));
    m_factors[1]->setTexture(digitImage(m_question.factors[1]));
    showTyped();
    m_resting = false;
    m_asking = true;
    // Starts the short deaf time in onFingerDown(), so a tap made just as the question appears
    // does not press a key.
    m_liveSince = now();
    m_restPicture->setVisible(false);
    showQuestion(true);
    scheduleOnce([this] { finish("timeout"); }, kTimeoutSeconds, kTimeoutKey);
    Trace::instance().event("gate", {{"state", "open"},
                                     {"guards", m_guards},
                                     {"factors", {m_question.factors[0], m_question.factors[1]}}});
}

// Swaps the question for the rest picture and lets the wake timer call ask(), which draws new
// factors and clears the entry.
void ParentalGate::rest(double seconds) {
    m_resting = true;
    m_asking = false;
    // Without this the old question's timeout could close the gate in the middle of the rest.
    unschedule(kTimeoutKey);
    showQuestion(false);
    m_restPicture->setVisible(true);
    scheduleOnce([this] { ask(); }, seconds, kWakeKey);
    Trace::instance().event("gate",
                            {{"state", "rest"}, {"guards", m_guards}, {"seconds", seconds}});
    logf(LogLevel::Info, kTag, "[%s] gate rests %.0f s", m_guards.c_str(), seconds);
}

void ParentalGate::showQuestion(bool shown) {
    for (Sprite* s : m_questionNodes)
        s->setVisible(shown);
    for (Sprite* k : m_keys)
        k->setVisible(shown);
    if (shown)
        showTyped();
    else
        for (Sprite* d : m_typedDigits)
            d->setVisible(false);
}

// Matches the slots to m_typed: with 4 and 2 typed, the first two slots show those digits and any
// further slot is hidden.
void ParentalGate::showTyped() {
    for (size_t i = 0; i < m_typedDigits.size(); ++i) {
        bool has = i < m_typed.size();
        m_typedDigits[i]->setVisible(has);
        if (has) m_typedDigits[i]->setTexture(digitImage(m_typed[i]));
    }
}

void ParentalGate::onTap(Vec2) {
    // Every touch goes through onFingerDown and onFingerUp.
}

void ParentalGate::onFingerDown(int finger, Vec2 point) {
    Press p;
    p.start = point;
    // Decided when the finger goes down and kept with the press, so a touch begun in the deaf time
    // stays ignored however late it lifts.
    p.ignored = m_done || now() - m_liveSince < kDeafSeconds;
    m_fingers[finger] = p;
    // Once two fingers are down together, the mark stays until the last one lifts, and none of
    // their presses count.
    if (m_fingers.size() > 1) m_crowded = true;
}

void ParentalGate::onFingerUp(int finger, Vec2 point, bool cancelled) {
    auto it = m_fingers.find(finger);
    if (it == m_fingers.end()) return;
    Press p = it->second;
    // Erased before the early return below, so a cancelled or ignored finger does not linger in
    // the map and make later single taps look crowded.
    m_fingers.erase(it);
    // Read before the reset on the next line, so the last finger of a crowded group is still
    // turned away while the next lone finger starts afresh.
    bool crowded = m_crowded;
    if (m_fingers.empty()) m_crowded = false;
    if (cancelled || p.ignored || crowded || m_done) return;
    // A key answers when the finger lifts on the key it went down on.
    if (hits(m_close, p.start) && hits(m_close, point)) {
        audio().playEffect(asset::kTapSound);
        finish("closed");
        return;
    }
    // During a rest the keys are hidden but keep their boxes, so this check is what stops them
    // from answering.
    if (!m_asking) return;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (hits(m_keys[i], p.start) && hits(m_keys[i], point)) {
            press(int(i));
            return;
        }
}

// A digit beyond kMaxDigits is dropped, and so is an erase on an empty entry, though the tap still
// sounds.
void ParentalGate::press(int keyIndex) {
    audio().playEffect(asset::kTapSound);
    if (keyIndex == kEnterIndex) {
        // An empty entry is no answer: a child on the tick alone never tries.
        if (!m_typed.empty()) judge();
        return;
    }
    if (keyIndex == kEraseIndex) {
        if (!m_typed.empty()) m_typed.pop_back();
    } else if (int(m_typed.size()) < kMaxDigits) {
        m_typed.push_back(digitOfKey(keyIndex));
    }
    showTyped();
}

// Reads the digits from left to right: 4 then 2 gives 4, then 4 × 10 + 2 = 42, which passes for 6
// × 7.
void ParentalGate::judge() {
    int value = 0;
    for (int d : m_typed)
        value = value * 10 + d;
    if (value == m_question.product()) {
        // Clears the count of misses before finish() runs the action, so a gate opened by that
        // action starts without a rest.
        GateRest::passed();
        finish("passed");
        return;
    }
    // The close event is written here because rest() clears m_asking, after which finish() would
    // not write it.
    Trace::instance().event(
        "gate",
        {{"state", "close"}, {"guards", m_guards}, {"result", "wrong"}, {"answers", m_typed}});
    logf(LogLevel::Info, kTag, "[%s] gate wrong", m_guards.c_str());
    // The gate stays open and rests for as long as GateRest says: 10 s after a first miss, 30 s
    // after a second in a row.
    rest(GateRest::miss(now()));
}

// Works during a rest too; the check keeps a second back key from finishing the gate twice.
void ParentalGate::onBack() {
    if (!m_done) finish("closed");
}

void ParentalGate::finish(const char* result) {
    // Set first, so touches and keys that still reach the gate before it is removed do nothing.
    m_done = true;
    unschedule(kTimeoutKey);
    // Stops a rest from waking into a new question after the gate has been closed.
    unschedule(kWakeKey);
    // A resting gate has no question left to close; it only goes away.
    if (m_asking)
        Trace::instance().event(
            "gate",
            {{"state", "close"}, {"guards", m_guards}, {"result", result}, {"answers", m_typed}});
    logf(LogLevel::Info, kTag, "[%s] gate %s", m_guards.c_str(), result);
    // Moved into a local so that the call at the end does not depend on a member of a gate that
    // close() is taking away.
    std::function<void()> action = std::move(m_action);
    m_action = nullptr;
    // Gone before the action runs, so what it opens (another gate, a scene change) finds the
    // running scene without it.
    close();
    // "closed" and "timeout" end here with the action dropped unrun.
    if (std::string(result) == "passed" && action) action();
}
