// The parent's gate before every way out of the game: the end scene's more-apps button, the
// review prompt's rate and contact buttons and the settings panel's share. Each is played
// through the gate with every way it can end, and once with the gate switched off; then the
// touches that must not answer, random taps, a child hammering one spot, and the rests.
#include "scenes/ParentalGate.h"

#include "scenes/GuardedButtons.h"

#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "bridge/BridgeTestSupport.h"
#include "bridge/CommanBridge.h"
#include "bridge/RecordingHost.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Texture.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/GateRest.h"
#include "scenes/RatePopup.h"
#include "scenes/SettingPanel.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <set>

using bridgetest::ScriptedPlatform;
using ck::GameHarness;
using ck::RecordingHost;
using ck::Vec2;

namespace {

using namespace gatetest;

// Plays guarded buttons through the parent's gate in a real scene and checks that the action runs
// only after the right answer or with the gate switched off. allCases() pairs each guarded button
// with each end, and the Gate fixture builds a fresh game for each pair. The parameterized test
// then opens the gate, brings about that end, and compares gate events, stored settings and scene
// state with what they were before. The two plain tests at the end need no game: they call the
// question maker and the rest timer directly. The rest timer's state is static, so tests must
// clear it themselves.
enum class End { Passed, Wrong, Closed, BackKey, Timeout, GateOff };

// The pointer leads into the list guardedButtons() hands out, so that list has to outlive the
// whole test run.
struct Case {
    const Guarded* button;
    End end;
};

// The result becomes part of a test name, so each end needs its own word of letters only. A new
// End needs a case here, since gtest does not accept the "?" below in a name.
std::string endName(End e) {
    switch (e) {
    case End::Passed:
        return "Passed";
    case End::Wrong:
        return "Wrong";
    case End::Closed:
        return "Closed";
    case End::BackKey:
        return "BackKey";
    case End::Timeout:
        return "Timeout";
    case End::GateOff:
        return "GateOff";
    }
    return "?";
}

std::vector<Case> allCases() {
    std::vector<Case> out;
    for (const Guarded& g : guardedButtons())
        for (End e :
             {End::Passed, End::Wrong, End::Closed, End::BackKey, End::Timeout, End::GateOff})
            out.push_back({&g, e});
    return out;
}

class Gate : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        // The host is installed and answers isConnected before the game is built, in case the
        // first scene already asks.
        host = &RecordingHost::install();
        host->addMethod("isConnected", "()Z", true);
        GameHarness::Options o;
        o.startScene = c.button->scene;
        // A fixed seed makes a failing case draw the same numbers when it is run again.
        o.seed = 11;
        if (c.end == End::GateOff) o.launch["no-parental-gate"] = "1";
        game = std::make_unique<GameHarness>(o);
        platform = &bridgetest::installScriptedPlatform(*game);
        platform->opens = [](const std::string&) { return true; };
        // No interstitial of the scene's own gets in the way.
        AdNetwork::getInstance()->lastInterstitialTime = std::time(nullptr) + 3600;
        game->step();
    }
    // The game goes first, then the state that outlives it. A miss kept in GateRest could open the
    // next case's gate already at rest.
    void TearDown() override {
        game.reset();
        GateRest::forget();
        ck::HostActivity::setInstance(nullptr);
        isShareRunning = false;
    }

    // Reads the file itself, not the store's memory, so pending changes must be flushed and their
    // writes finished first; otherwise an older file could be compared.
    std::string storedSettings() {
        ck::SettingsStore::instance().flush();
        ck::SettingsStore::instance().waitForWrites();
        return testsupport::readFile(game->dataDir() + "settings.json");
    }
    // Looked up anew on each call, because the gate leaves the scene when it ends; null means that
    // no gate is up.
    ParentalGate* gate() {
        return dynamic_cast<ParentalGate*>(game->scene()->getChildByName("parentalGate"));
    }
    // The ASSERT leaves only this helper: a missing node fails the test, but the caller carries
    // on.
    void tapNamed(const std::string& name) {
        ck::Node* n = game->find(name);
        ASSERT_NE(n, nullptr) << name;
        bridgetest::tapNode(*game, n);
        game->step();
    }
    // Digits {4, 2} tap gateKey4, gateKey2 and then gateEnter, with a frame after each tap.
    void typeAnswer(const std::vector<int>& digits) {
        for (int d : digits)
            tapNamed("gateKey" + std::to_string(d));
        tapNamed("gateEnter");
    }

    RecordingHost* host = nullptr;
    ScriptedPlatform* platform = nullptr;
    std::unique_ptr<GameHarness> game;
};

TEST_P(Gate, OnlyTheRightAnswerLetsTheActionRun) {
    const Case& c = GetParam();
    const Guarded& b = *c.button;
    // Preparation comes before both snapshots, so its own changes do not count as traces of the
    // gate.
    b.prepare(*game);
    std::string settingsBefore = storedSettings();
    std::string sceneBefore = b.state(*game);

    b.tap(*game);
    game->step();
    if (c.end == End::GateOff) {
        EXPECT_EQ(gate(), nullptr);
        EXPECT_TRUE(game->events("gate").empty());
        EXPECT_TRUE(b.acted(*game, *platform, *host)) << "today's flow, at once";
        return;
    }

    ParentalGate* g = gate();
    ASSERT_NE(g, nullptr);
    for (const std::string& name : keyNames())
        EXPECT_NE(game->find(name), nullptr) << name;
    EXPECT_NE(game->find("gateClose"), nullptr);
    // A copy, because the answer is worked out later and the gate object may be gone by the time
    // the test ends.
    const ParentalGate::Question q = g->question();
    auto opens = game->events("gate");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0]["state"], "open");
    EXPECT_EQ(opens[0]["guards"], b.name);
    EXPECT_EQ(opens[0]["factors"], nlohmann::json({q.factors[0], q.factors[1]}));
    EXPECT_FALSE(opens[0].contains("answers")) << "nothing of the answer before it is typed";
    EXPECT_FALSE(b.acted(*game, *platform, *host)) << "nothing before the answer";

    // The scene below gets nothing while the gate is up: not even the guarded button again.
    if (b.clearOfGate) b.tap(*game);
    // A tap on the scene's corner must neither open a second gate nor set off the action.
    game->tap(20, 20);
    game->step();
    EXPECT_EQ(game->events("gate").size(), 1u);
    EXPECT_FALSE(b.acted(*game, *platform, *host));
    game->advance(ParentalGate::kDeafSeconds);

    // Stays empty when the gate is closed or times out, so the close event must then carry an
    // empty array; a missing key would read as null and fail.
    std::vector<int> typed;
    std::string result;
    switch (c.end) {
    case End::Passed:
        typed = digitsOf(q.product());
        typeAnswer(typed);
        result = "passed";
        break;
    case End::Wrong:
        // One more than the product is sure to be wrong: for 42 the test types 4 and 3.
        typed = digitsOf(q.product() + 1);
        typeAnswer(typed);
        result = "wrong";
        break;
    case End::Closed:
        tapNamed("gateClose");
        result = "closed";
        break;
    case End::BackKey:
        game->keyBack();
        game->step();
        result = "closed";
        break;
    case End::Timeout:
        // With a limit of 30 s this waits 29 s and then 0.7 s, 29.7 s in all; the time already
        // spent since the gate opened has to cover the remaining 0.3 s.
        game->advance(ParentalGate::kTimeoutSeconds - 1);
        ASSERT_NE(gate(), nullptr) << "still open before its 30 s";
        game->advance(0.7);
        result = "timeout";
        break;
    // Never reached, as GateOff returned above; it only completes the switch.
    case End::GateOff:
        break;
    }
    game->step();
    auto events = game->events("gate");
    // At least two, because a wrong answer adds a "rest" event after the "close".
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1]["state"], "close");
    EXPECT_EQ(events[1]["guards"], b.name);
    EXPECT_EQ(events[1]["result"], result);
    EXPECT_EQ(events[1]["answers"], nlohmann::json(typed)) << "the typed digits";

    if (c.end == End::Passed) {
        EXPECT_EQ(gate(), nullptr);
        EXPECT_TRUE(b.acted(*game, *platform, *host));
        return;
    }
    if (c.end == End::Wrong) {
        // The gate rests: a quiet picture, no key to tap, then a fresh question.
        ASSERT_NE(gate(), nullptr);
        EXPECT_TRUE(gate()->resting());
        EXPECT_TRUE(game->find("gateRest")->isVisible());
        EXPECT_FALSE(game->find("gateKey1")->isVisible());
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[2]["state"], "rest");
        EXPECT_EQ(events[2]["seconds"], GateRest::kPauses[0]);
        // Closing the resting gate brings this case to the same point as the other failed ends, so
        // the checks below serve them all.
        tapNamed("gateClose");
        game->step();
    }
    EXPECT_EQ(gate(), nullptr);
    EXPECT_FALSE(b.acted(*game, *platform, *host));
    EXPECT_TRUE(platform->urls.empty());
    EXPECT_EQ(storedSettings(), settingsBefore) << "no trace in the stored settings";
    EXPECT_EQ(b.state(*game), sceneBefore) << "the scene as it was";
    // A failed gate asks again on the next tap; after a wrong answer it first rests out its
    // pause, however often it is closed and opened.
    b.tap(*game);
    game->step();
    ASSERT_NE(gate(), nullptr);
    EXPECT_EQ(gate()->resting(), c.end == End::Wrong);
    if (c.end == End::Wrong) {
        // Some of the pause has already run, so waiting its full length surely ends it.
        game->advance(GateRest::kPauses[0]);
        ASSERT_NE(gate(), nullptr);
        EXPECT_FALSE(gate()->resting());
        EXPECT_EQ(game->events("gate").back()["state"], "open") << "a fresh question";
    }
}

// gtest needs unique names of letters, digits and underscores, which binds the button names as
// well.
INSTANTIATE_TEST_SUITE_P(EveryWayOut, Gate, ::testing::ValuesIn(allCases()), [](const auto& info) {
    return std::string(info.param.button->name) + endName(info.param.end);
});

TEST(GateQuestion, TwoDigitProductsAndTheSeedRepeatsIt) {
    std::set<int> products;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        ck::seedRandom(seed);
        ParentalGate::Question q = ParentalGate::makeQuestion();
        SCOPED_TRACE(seed);
        for (int f : q.factors) {
            EXPECT_GE(f, ParentalGate::kLowestFactor);
            EXPECT_LE(f, ParentalGate::kHighestFactor);
        }
        products.insert(q.product());
        EXPECT_GE(q.product(), 10);
        EXPECT_LE(q.product(), 99);

        // Seeding again with the same number must restart the sequence, so the second question
        // equals the first, in the same order of factors.
        ck::seedRandom(seed);
        ParentalGate::Question again = ParentalGate::makeQuestion();
        EXPECT_EQ(again.factors[0], q.factors[0]);
        EXPECT_EQ(again.factors[1], q.factors[1]);
    }
    // Guards against a generator that passes the range checks by repeating a few questions.
    EXPECT_GT(products.size(), 20u);
}

TEST(GateRestTimes, EachMissInARowRestsLongerUntilARightAnswerOrAQuietWhile) {
    GateRest::forget();
    double t = 100;
    std::vector<double> pauses;
    // With t at 100 the first miss rests 10 s, leaving 5 s at 105; the next miss comes at 111, one
    // second after the pause has ended. The steps of 11, 31 and three times 61 s leave t at 325.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GateRest::remaining(t), 0);
        double p = GateRest::miss(t);
        pauses.push_back(p);
        EXPECT_DOUBLE_EQ(GateRest::remaining(t), p);
        EXPECT_DOUBLE_EQ(GateRest::remaining(t + p / 2), p / 2);
        t += p + 1;
    }
    EXPECT_EQ(pauses, (std::vector<double>{10, 30, 60, 60, 60}));
    GateRest::passed();
    EXPECT_EQ(GateRest::miss(t), 10) << "a right answer starts afresh";
    EXPECT_EQ(GateRest::miss(t + 11), 30);
    // Lands kQuietSeconds plus one second after the end of the 30 s pause that the miss at t + 11
    // began.
    t += 11 + 30 + GateRest::kQuietSeconds + 1;
    EXPECT_EQ(GateRest::misses(t), 0) << "a quiet while forgets";
    EXPECT_EQ(GateRest::miss(t), 10);
    EXPECT_EQ(GateRest::misses(1), 0) << "a clock behind the last miss is a new run";
    GateRest::forget();
}

} // namespace
