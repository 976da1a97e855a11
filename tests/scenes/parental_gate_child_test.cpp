// The parent's gate against a child: touches that must not answer, random taps all over the
// screen, and ten minutes of hammering the one spot that opened the gate.
#include "scenes/ParentalGate.h"

#include "scenes/GateRest.h"
#include "scenes/GuardedButtons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <random>

using namespace gatetest;

namespace {

/// A game with one guarded button brought up; the gate is driven from outside.
class ChildGame {
public:
    ChildGame(const Guarded& button, uint64_t seed) : m_button(button) {
        GateRest::forget();
        host = &RecordingHost::install();
        host->addMethod("isConnected", "()Z", true);
        GameHarness::Options o;
        o.startScene = button.scene;
        o.seed = seed;
        game = std::make_unique<GameHarness>(o);
        platform = &bridgetest::installScriptedPlatform(*game);
        platform->opens = [](const std::string&) { return true; };
        AdNetwork::getInstance()->lastInterstitialTime = std::time(nullptr) + 3600;
        game->step();
        button.prepare(*game);
    }
    ~ChildGame() {
        game.reset();
        ck::HostActivity::setInstance(nullptr);
        isShareRunning = false;
        GateRest::forget();
    }
    ParentalGate* gate() const {
        return dynamic_cast<ParentalGate*>(game->scene()->getChildByName(ParentalGate::kName));
    }
    bool acted() { return m_button.acted(*game, *platform, *host); }
    /// Answers given (right or wrong) so far.
    int tries() const {
        int n = 0;
        for (const auto& e : game->events("gate"))
            if (e.value("state", "") == "close" &&
                (e.value("result", "") == "wrong" || e.value("result", "") == "passed"))
                ++n;
        return n;
    }
    int passes() const {
        int n = 0;
        for (const auto& e : game->events("gate"))
            if (e.value("result", "") == "passed") ++n;
        return n;
    }

    RecordingHost* host = nullptr;
    ScriptedPlatform* platform = nullptr;
    std::unique_ptr<GameHarness> game;

private:
    const Guarded& m_button;
};

const Guarded& button(const std::string& name) {
    for (const Guarded& g : guardedButtons())
        if (name == g.name) return g;
    throw std::runtime_error("no guarded button " + name);
}

Vec2 centreOf(GameHarness& g, const std::string& name) {
    return bridgetest::onScreen(g.find(name));
}

// ---- touches that answer nothing -----------------------------------------------------------

struct Touching {
    const char* name;
    /// Presses the first digit of the answer some way; the gate must not take it.
    std::function<void(GameHarness&, Vec2 key, Vec2 other)> press;
};

const std::vector<Touching>& touchesThatDoNotAnswer() {
    static const std::vector<Touching> all = {
        {"TooSoonAfterOpening",
         [](GameHarness& g, Vec2 key, Vec2) {
             g.down(key.x, key.y);
             g.step();
             g.up(key.x, key.y);
             g.step();
         }},
        {"TwoFingersAtOnce",
         [](GameHarness& g, Vec2 key, Vec2 other) {
             g.advance(ParentalGate::kDeafSeconds);
             g.down(key.x, key.y, 1);
             g.down(other.x, other.y, 2);
             g.step();
             g.up(key.x, key.y, 1);
             g.step();
             g.up(other.x, other.y, 2);
             g.step();
         }},
        {"DownOnOneKeyUpOnAnother",
         [](GameHarness& g, Vec2 key, Vec2 other) {
             g.advance(ParentalGate::kDeafSeconds);
             g.down(key.x, key.y);
             g.step();
             g.move(other.x, other.y);
             g.up(other.x, other.y);
             g.step();
         }},
        {"StillDownNoAnswerYet",
         [](GameHarness& g, Vec2 key, Vec2) {
             g.advance(ParentalGate::kDeafSeconds);
             g.down(key.x, key.y);
             g.step();
         }},
    };
    return all;
}

// Stable names in the test list (the default prints the bytes, pointers and padding included).
void PrintTo(const Touching& t, std::ostream* os) {
    *os << t.name;
}

class GateTouch : public ::testing::TestWithParam<Touching> {};

TEST_P(GateTouch, AnswersNothing) {
    ChildGame c(button("rate"), 22);
    button("rate").tap(*c.game);
    c.game->step();
    ParentalGate* gate = c.gate();
    ASSERT_NE(gate, nullptr);
    int first = digitsOf(gate->question().product())[0];
    int other = (first + 1) % 10;
    GetParam().press(*c.game, centreOf(*c.game, "gateKey" + std::to_string(first)),
                     centreOf(*c.game, "gateKey" + std::to_string(other)));
    ASSERT_NE(c.gate(), nullptr);
    EXPECT_TRUE(c.gate()->typed().empty());
}

INSTANTIATE_TEST_SUITE_P(Child, GateTouch, ::testing::ValuesIn(touchesThatDoNotAnswer()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GateTouch, TheSameKeyPressedProperlyAnswers) {
    ChildGame c(button("rate"), 22);
    button("rate").tap(*c.game);
    c.game->step();
    c.game->advance(ParentalGate::kDeafSeconds);
    Vec2 key = centreOf(*c.game, "gateKey5");
    c.game->down(key.x, key.y);
    c.game->step();
    EXPECT_TRUE(c.gate()->typed().empty()) << "not on the way down";
    c.game->up(key.x, key.y);
    c.game->step();
    EXPECT_EQ(c.gate()->typed(), std::vector<int>{5}) << "on lifting";
    bridgetest::tapNode(*c.game, c.game->find("gateErase"));
    EXPECT_TRUE(c.gate()->typed().empty());
}

TEST(GateParent, WhoKnowsTheAnswerPassesWithinFiveSeconds) {
    ChildGame c(button("rate"), 22);
    button("rate").tap(*c.game);
    c.game->step();
    double opened = c.game->time();
    // An adult's pace: a moment to read the sum, then a key every half second.
    c.game->advance(1.5);
    ParentalGate::Question q = c.gate()->question();
    for (int d : digitsOf(q.product())) {
        bridgetest::tapNode(*c.game, c.game->find("gateKey" + std::to_string(d)));
        c.game->advance(0.5);
    }
    bridgetest::tapNode(*c.game, c.game->find("gateEnter"));
    c.game->step();
    EXPECT_EQ(c.gate(), nullptr);
    EXPECT_TRUE(c.acted());
    EXPECT_LE(c.game->time() - opened, 5.0);
}

// ---- random taps ----------------------------------------------------------------------------

TEST(GateRandomTaps, AThousandGatesPassAtMostTen) {
    constexpr int kGates = 1000;
    constexpr int kMostTapsAGate = 400;
    ChildGame c(button("moreApps"), 5);
    std::mt19937 rng(2027);
    std::uniform_real_distribution<float> x(0, 1136), y(0, 640), pause(0.02f, 0.3f);
    int passed = 0, tried = 0;
    for (int i = 0; i < kGates; ++i) {
        GateRest::forget(); // each gate on its own, not paced by the last one's rest
        bool ran = false;
        ParentalGate::guard("test", [&] { ran = true; });
        c.game->step();
        for (int t = 0; t < kMostTapsAGate; ++t) {
            ParentalGate* g = c.gate();
            if (!g || g->resting()) break;
            float px = x(rng), py = y(rng);
            c.game->tap(px, py);
            c.game->advance(pause(rng));
        }
        if (ParentalGate* g = c.gate()) {
            if (g->resting()) ++tried;
            c.game->keyBack();
            c.game->step();
        } else if (ran) {
            ++passed;
            ++tried;
        }
        ASSERT_EQ(c.gate(), nullptr);
    }
    RecordProperty("passed", passed);
    RecordProperty("tried", tried);
    std::printf("random taps: %d of %d gates passed, %d answered\n", passed, kGates, tried);
    EXPECT_LE(passed, 10);
    EXPECT_GT(tried, kGates / 4) << "the taps do reach the keys";
}

// ---- a child hammering one spot for ten minutes ---------------------------------------------

struct Hammering {
    const char* button;
    int firstSeed;
    int seeds;
    /// Not the one spot: a child who found the keys and taps them at random, the tick among
    /// them, and the button again whenever the gate is gone. The most tries a child can make.
    bool scatter = false;
};

void PrintTo(const Hammering& h, std::ostream* os) {
    *os << h.button << (h.scatter ? " random keys" : "") << " seeds " << h.firstSeed << "+"
        << h.seeds;
}

class GateHammer : public ::testing::TestWithParam<Hammering> {};

constexpr int kSeedsPerShard = 10;
constexpr double kTenMinutes = 600;

/// Ten minutes of taps on the one button that opened the gate, a few a second, the finger
/// wobbling a little. Returns {tries, passed}.
std::pair<int, bool> hammer(const Guarded& b, uint64_t seed, bool scatter) {
    ChildGame c(b, seed);
    std::mt19937 rng{uint32_t(seed)};
    std::uniform_real_distribution<float> wobble(-8, 8), pause(0.1f, 0.4f);
    std::vector<std::string> keys = keyNames();
    keys.erase(std::find(keys.begin(), keys.end(), "gateErase"));
    std::uniform_int_distribution<size_t> anyKey(0, keys.size() - 1);
    // Where the button is: tap it once through the harness's own route and read it back.
    b.tap(*c.game);
    c.game->step();
    ck::Node* opener = nullptr;
    if (std::string(b.name) == "rate") opener = promptOf(*c.game)->rateButton;
    if (std::string(b.name) == "share") opener = panelOf(*c.game)->buttons[3];
    Vec2 spot = opener ? bridgetest::onScreen(opener) : Vec2{1050, 588};
    double start = c.game->time();
    while (c.game->time() - start < kTenMinutes) {
        Vec2 aim = scatter && c.gate() ? centreOf(*c.game, keys[anyKey(rng)]) : spot;
        float px = aim.x + wobble(rng), py = aim.y + wobble(rng);
        c.game->tap(px, py);
        c.game->advance(pause(rng));
    }
    return {c.tries(), c.passes() > 0 || c.acted()};
}

TEST_P(GateHammer, TenMinutesGetAtMostADozenTriesAndRarelyPass) {
    const Hammering& h = GetParam();
    int passedSeeds = 0, mostTries = 0;
    for (int s = 0; s < h.seeds; ++s) {
        auto [tries, passed] = hammer(button(h.button), uint64_t(h.firstSeed + s), h.scatter);
        EXPECT_LE(tries, 12) << h.button << " seed " << h.firstSeed + s;
        mostTries = std::max(mostTries, tries);
        passedSeeds += passed;
    }
    RecordProperty("passedSeeds", passedSeeds);
    RecordProperty("mostTries", mostTries);
    std::printf("%s%s seeds %d-%d: %d passed, at most %d tries\n", h.button,
                h.scatter ? " (random keys)" : "", h.firstSeed, h.firstSeed + h.seeds - 1,
                passedSeeds, mostTries);
    // One spot types one digit over and over, which no product is, and the keypad leaves no
    // key under any of these buttons: none passes (one seed in a hundred would be allowed).
    // A child on random keys makes at most a dozen tries of one in a hundred or less each.
    if (!h.scatter)
        EXPECT_EQ(passedSeeds, 0);
    else
        EXPECT_LE(passedSeeds, 12 * h.seeds / 100);
}

std::vector<Hammering> hammerings() {
    std::vector<Hammering> out;
    for (const char* spot : {"rate", "moreApps", "share"})
        for (int shard = 0; shard < 10; ++shard)
            out.push_back({spot, 1 + shard * kSeedsPerShard, kSeedsPerShard});
    // A hundred children who tap the keys at random: the rests hold them to a dozen tries.
    out.push_back({"rate", 1, 100, true});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Child, GateHammer, ::testing::ValuesIn(hammerings()),
                         [](const auto& info) {
                             return std::string(info.param.button) +
                                    (info.param.scatter ? "RandomKeys" : "") + "Seeds" +
                                    std::to_string(info.param.firstSeed);
                         });

} // namespace
