/*
 * Holds back an action until a multiplication is answered correctly; with the gate switched off,
 * guard() runs it at once. Otherwise guard() stores the action in a new gate, init() draws the
 * question and its three answer buttons, and the scene takes ownership. A tap, the back key or the
 * timeout ends in finish(), which closes the gate and runs the action for the result "passed"
 * alone.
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

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ck;

namespace {

constexpr const char* kTag = "GATE";
constexpr const char* kPanel = "gate_panel.png";
constexpr const char* kTimes = "gate_times.png";
constexpr const char* kAnswer = "gate_answer.png";
constexpr const char* kClose = "gate_close.png";
constexpr const char* kTimeoutKey = "gateTimeout";
// Two-digit numbers only: every answer is drawn with two digit pictures.
constexpr int kLowestAnswer = 10;
constexpr int kHighestAnswer = 99;
// Design points of the question row, the answer row and the close button.
constexpr float kQuestionY = 410;
constexpr float kFactorDx = 96;
constexpr float kAnswerY = 230;
constexpr float kAnswerDx = 210;
constexpr float kDigitDx = 30;
constexpr float kCloseX = 880, kCloseY = 512;

std::string digitImage(int d) {
    char name[32];
    std::snprintf(name, sizeof name, "gate_digit_%d.png", d);
    return name;
}

// The position is in the parent's own space, so the digit needs no design point or base scale: it
// moves and scales with its button.
void addDigit(Node* parent, int digit, float x, float y, const std::string& name) {
    auto sprite = Sprite::create(digitImage(digit));
    sprite->setPosition(x, y);
    parent->addChild(std::move(sprite), 1, name);
}

/// Wrong answers a grown-up could take for the right one at a glance: the neighbouring rows
/// of the table, ten more or less, the digits swapped.
std::vector<int> plausibleWrong(int a, int b) {
    int p = a * b;
    std::vector<int> out;
    // Swapping turns 42 into 24, but 40 into 4, which the range check drops. For 3 × 4 = 12 the
    // candidates 15, 9, 16, 8, 22, 2 and 21 leave 15, 16, 22 and 21.
    int swapped = (p % 10) * 10 + p / 10;
    for (int c : {p + a, p - a, p + b, p - b, p + 10, p - 10, swapped}) {
        if (c < kLowestAnswer || c > kHighestAnswer || c == p) continue;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

} // namespace

bool ParentalGate::enabled() {
    return build::kParentalGate && !LaunchOptions::instance().has("no-parental-gate");
}

ParentalGate::Question ParentalGate::makeQuestion() {
    Question q;
    int a = 0, b = 0;
    // 3 × 3 is the one product below ten.
    do {
        a = randomInt(kLowestFactor, kHighestFactor);
        b = randomInt(kLowestFactor, kHighestFactor);
    } while (a * b < kLowestAnswer);
    q.factors[0] = a;
    q.factors[1] = b;
    std::vector<int> wrong = plausibleWrong(a, b);
    // The list is not empty here: for a two-digit product, ten more or ten less stays within 10 to
    // 99.
    int first = wrong[size_t(randomInt(0, int(wrong.size()) - 1))];
    wrong.erase(std::find(wrong.begin(), wrong.end(), first));
    // Not its mirror too: with p - 8 and p + 8 on screen the right one would be the middle.
    if (wrong.size() > 1)
        if (auto mirror = std::find(wrong.begin(), wrong.end(), 2 * a * b - first);
            mirror != wrong.end())
            wrong.erase(mirror);
    // For 6 × 7 = 42 with 48 drawn first, 84 - 48 = 36 is gone as well, and this draws from 49,
    // 35, 52, 32 and 24. The mirror is removed only while another candidate remains, so it cannot
    // empty the list.
    int second = wrong[size_t(randomInt(0, int(wrong.size()) - 1))];
    q.right = randomInt(0, 2);
    int others[2] = {first, second};
    // k moves on only at a wrong slot: with right = 1 the row reads first, product, second.
    for (int i = 0, k = 0; i < 3; ++i)
        q.answers[size_t(i)] = i == q.right ? a * b : others[k++];
    return q;
}

void ParentalGate::guard(const std::string& guards, std::function<void()> action) {
    if (!enabled()) {
        if (action) action();
        return;
    }
    Scene* running = Director::instance().getRunningScene();
    // The later request is dropped together with its action; the open gate keeps the one it was
    // given.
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
    // Taken before the move empties `gate`. It may be used only once addToRunningScene() has
    // succeeded, since on failure the gate is already destroyed.
    ParentalGate* shown = gate.get();
    if (!addToRunningScene(std::move(gate), kName)) return;
    const Question& q = shown->m_question;
    Trace::instance().event("gate", {{"state", "open"},
                                     {"guards", guards},
                                     {"factors", {q.factors[0], q.factors[1]}},
                                     {"answers", {q.answers[0], q.answers[1], q.answers[2]}}});
}

bool ParentalGate::init() {
    if (!Overlay::init()) return false;
    m_question = makeQuestion();
    place(kPanel, 568, 320, "gatePanel");

    place(digitImage(m_question.factors[0]), 568 - kFactorDx, kQuestionY, "gateFactor1");
    place(kTimes, 568, kQuestionY, "gateTimes");
    place(digitImage(m_question.factors[1]), 568 + kFactorDx, kQuestionY, "gateFactor2");

    for (int i = 0; i < 3; ++i) {
        std::string name = "gateAnswer" + std::to_string(i + 1);
        // i - 1 runs from -1 to 1, which puts the buttons at x = 358, 568 and 778.
        Sprite* button = place(kAnswer, 568 + kAnswerDx * float(i - 1), kAnswerY, name);
        Size size = button->getContentSize();
        int value = m_question.answers[size_t(i)];
        addDigit(button, value / 10, size.width / 2 - kDigitDx, size.height / 2 + 4, name + "Tens");
        addDigit(button, value % 10, size.width / 2 + kDigitDx, size.height / 2 + 4, name + "Ones");
        m_answers[i] = button;
    }
    m_close = place(kClose, kCloseX, kCloseY, "gateClose");
    // Scheduled under a key so that finish() can cancel it when an answer comes first.
    scheduleOnce([this] { finish("timeout"); }, kTimeoutSeconds, kTimeoutKey);
    return true;
}

void ParentalGate::onTap(Vec2 point) {
    // close() takes effect at the end of the frame, so another touch can still arrive after the
    // result is settled.
    if (m_done) return;
    for (int i = 0; i < 3; ++i) {
        if (!hits(m_answers[i], point)) continue;
        audio().playEffect(asset::kTapSound);
        // i is a place in the row, and so is m_question.right; the numbers themselves are not
        // compared.
        finish(i == m_question.right ? "passed" : "wrong");
        return;
    }
    if (hits(m_close, point)) {
        audio().playEffect(asset::kTapSound);
        finish("closed");
    }
}

void ParentalGate::onBack() {
    if (!m_done) finish("closed");
}

void ParentalGate::finish(const char* result) {
    m_done = true;
    unschedule(kTimeoutKey);
    Trace::instance().event("gate", {{"state", "close"}, {"guards", m_guards}, {"result", result}});
    logf(LogLevel::Info, kTag, "[%s] gate %s", m_guards.c_str(), result);
    std::function<void()> action = std::move(m_action);
    m_action = nullptr;
    // Gone before the action runs, so what it opens (another gate, a scene change) finds the
    // running scene without it.
    close();
    // Compared as text, since comparing the two pointers would not reliably match equal literals.
    // Any other result lets the action go unused.
    if (std::string(result) == "passed" && action) action();
}
