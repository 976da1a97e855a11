// The parent's gate before every way out of the game: the end scene's more-apps button, the
// review prompt's rate and contact buttons and the settings panel's share. Each is played
// through the gate with every way it can end, and once with the gate switched off.
#include "scenes/ParentalGate.h"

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

/// One guarded button: how to bring it up and tap it, whether its action ran, and the scene
/// state the gate must leave as it found it.
struct Guarded {
    const char* name;  // the trace's `guards`
    const char* scene; // where the run starts
    std::function<void(GameHarness&)> prepare;
    std::function<void(GameHarness&)> tap;
    std::function<bool(GameHarness&, ScriptedPlatform&, RecordingHost&)> acted;
    std::function<std::string(GameHarness&)> state;
    /// The button is not under one of the gate's own (the prompt's buttons are).
    bool clearOfGate = false;
};

SettingPanel* panelOf(GameHarness& g) {
    return g.findAs<SettingPanel>("settingsPanel");
}

void tapPanelButton(GameHarness& g, int k) {
    SettingPanel* panel = panelOf(g);
    Vec2 p = panel->buttons[k]->getPosition() + panel->getPosition();
    g.tap(p.x, p.y);
    g.step();
}

RatePopup* promptOf(GameHarness& g) {
    return dynamic_cast<RatePopup*>(g.scene()->getChildByName("RatePopup"));
}

void showPrompt(GameHarness& g, int stars) {
    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    RatePopup* p = promptOf(g);
    ASSERT_NE(p, nullptr);
    bridgetest::tapNode(g, p->stars[stars - 1]);
    g.advance(0.1);
}

std::string promptState(GameHarness& g) {
    RatePopup* p = promptOf(g);
    if (!p) return "no prompt";
    return "stars " + std::to_string(p->selectedStars) + " rate " +
           std::to_string(p->rateButton->getScaleX()) + " contact " +
           std::to_string(p->contactButton->getScaleX()) + " reviewing " +
           std::to_string(isReviewRunning);
}

bool opened(const ScriptedPlatform& platform, const std::string& url) {
    return std::count(platform.urls.begin(), platform.urls.end(), url) > 0;
}

const std::vector<Guarded>& guardedButtons() {
    static const std::vector<Guarded> all = {
        {"moreApps", "Main_Screen",
         [](GameHarness& g) {
             ck::Director::instance().replaceSceneWithFade(Game_Over_Scean::createScene(), 0.5);
             g.advance(0.6);
         },
         [](GameHarness& g) { g.tap(1050, 588); },
         [](GameHarness&, ScriptedPlatform& p, RecordingHost&) {
             return opened(p, CommanBridge::developerPageLink());
         },
         [](GameHarness& g) { return g.sceneName(); }, true},
        {"rate", "level_2", [](GameHarness& g) { showPrompt(g, 5); },
         [](GameHarness& g) { bridgetest::tapNode(g, promptOf(g)->rateButton); },
         [](GameHarness&, ScriptedPlatform& p, RecordingHost&) {
             return opened(p, CommanBridge::appPageLink());
         },
         promptState},
        {"contact", "level_2", [](GameHarness& g) { showPrompt(g, 2); },
         [](GameHarness& g) { bridgetest::tapNode(g, promptOf(g)->contactButton); },
         [](GameHarness&, ScriptedPlatform& p, RecordingHost&) {
             return opened(p, CommanBridge::reviewMailLink());
         },
         promptState},
        {"share", "level_1",
         [](GameHarness& g) {
             // Squeezed by a banner: a share undoes the squeeze for its picture.
             ck::SettingsStore::instance().setFloat("AdScaleRatio", 0.9f);
             g.scene()->setScaleY(0.9f);
             tapPanelButton(g, 0);
             g.advance(0.55);
         },
         [](GameHarness& g) { tapPanelButton(g, 3); },
         [](GameHarness&, ScriptedPlatform&, RecordingHost& h) {
             return h.callCount("showLoadingBar") > 0 || isShareRunning;
         },
         [](GameHarness& g) {
             SettingPanel* p = panelOf(g);
             std::string s = "open " + std::to_string(p->open) + " visible " +
                             std::to_string(p->isVisible()) + " sharing " +
                             std::to_string(isShareRunning) + " scaleY " +
                             std::to_string(g.scene()->getScaleY());
             for (int k = 1; k <= 3; ++k)
                 s += " b" + std::to_string(k) + (p->buttons[k]->isEnabled() ? "on" : "off");
             return s;
         },
         true},
    };
    return all;
}

enum class End { Passed, Wrong, Closed, BackKey, Timeout, GateOff };

struct Case {
    const Guarded* button;
    End end;
};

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
        host = &RecordingHost::install();
        host->addMethod("isConnected", "()Z", true);
        GameHarness::Options o;
        o.startScene = c.button->scene;
        o.seed = 11;
        if (c.end == End::GateOff) o.launch["no-parental-gate"] = "1";
        game = std::make_unique<GameHarness>(o);
        platform = &bridgetest::installScriptedPlatform(*game);
        platform->opens = [](const std::string&) { return true; };
        // No interstitial of the scene's own gets in the way.
        AdNetwork::getInstance()->lastInterstitialTime = std::time(nullptr) + 3600;
        game->step();
    }
    void TearDown() override {
        game.reset();
        ck::HostActivity::setInstance(nullptr);
        isShareRunning = false;
    }

    std::string storedSettings() {
        ck::SettingsStore::instance().flush();
        ck::SettingsStore::instance().waitForWrites();
        return testsupport::readFile(game->dataDir() + "settings.json");
    }
    ParentalGate* gate() {
        return dynamic_cast<ParentalGate*>(game->scene()->getChildByName("parentalGate"));
    }
    void tapNamed(const std::string& name) {
        ck::Node* n = game->find(name);
        ASSERT_NE(n, nullptr) << name;
        bridgetest::tapNode(*game, n);
        game->step();
    }

    RecordingHost* host = nullptr;
    ScriptedPlatform* platform = nullptr;
    std::unique_ptr<GameHarness> game;
};

TEST_P(Gate, OnlyTheRightAnswerLetsTheActionRun) {
    const Case& c = GetParam();
    const Guarded& b = *c.button;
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
    for (const char* name : {"gateAnswer1", "gateAnswer2", "gateAnswer3", "gateClose"})
        EXPECT_NE(game->find(name), nullptr) << name;
    const ParentalGate::Question q = g->question();
    auto opens = game->events("gate");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0]["state"], "open");
    EXPECT_EQ(opens[0]["guards"], b.name);
    EXPECT_EQ(opens[0]["factors"], nlohmann::json({q.factors[0], q.factors[1]}));
    EXPECT_EQ(opens[0]["answers"], nlohmann::json({q.answers[0], q.answers[1], q.answers[2]}));
    EXPECT_FALSE(b.acted(*game, *platform, *host)) << "nothing before the answer";

    // The scene below gets nothing while the gate is up: not even the guarded button again.
    if (b.clearOfGate) b.tap(*game);
    game->tap(20, 20);
    game->step();
    EXPECT_EQ(game->events("gate").size(), 1u);
    EXPECT_FALSE(b.acted(*game, *platform, *host));

    int wrong = q.right == 0 ? 1 : 0;
    std::string result;
    switch (c.end) {
    case End::Passed:
        tapNamed("gateAnswer" + std::to_string(q.right + 1));
        result = "passed";
        break;
    case End::Wrong:
        tapNamed("gateAnswer" + std::to_string(wrong + 1));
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
        game->advance(ParentalGate::kTimeoutSeconds - 0.5);
        ASSERT_NE(gate(), nullptr) << "still open before its 30 s";
        game->advance(0.6);
        result = "timeout";
        break;
    case End::GateOff:
        break;
    }
    game->step();
    EXPECT_EQ(gate(), nullptr);
    auto events = game->events("gate");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["state"], "close");
    EXPECT_EQ(events[1]["guards"], b.name);
    EXPECT_EQ(events[1]["result"], result);

    if (c.end == End::Passed) {
        EXPECT_TRUE(b.acted(*game, *platform, *host));
        return;
    }
    EXPECT_FALSE(b.acted(*game, *platform, *host));
    EXPECT_TRUE(platform->urls.empty());
    EXPECT_EQ(storedSettings(), settingsBefore) << "no trace in the stored settings";
    EXPECT_EQ(b.state(*game), sceneBefore) << "the scene as it was";
    // A failed gate asks again on the next tap, with a fresh question.
    b.tap(*game);
    game->step();
    EXPECT_NE(gate(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, Gate, ::testing::ValuesIn(allCases()), [](const auto& info) {
    return std::string(info.param.button->name) + endName(info.param.end);
});

TEST(GateQuestion, TwoDigitAnswersOneRightAndTheSeedRepeatsIt) {
    std::set<int> rightPlaces;
    std::set<int> products;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        ck::seedRandom(seed);
        ParentalGate::Question q = ParentalGate::makeQuestion();
        SCOPED_TRACE(seed);
        for (int f : q.factors) {
            EXPECT_GE(f, ParentalGate::kLowestFactor);
            EXPECT_LE(f, ParentalGate::kHighestFactor);
        }
        int product = q.factors[0] * q.factors[1];
        products.insert(product);
        ASSERT_GE(q.right, 0);
        ASSERT_LE(q.right, 2);
        EXPECT_EQ(q.answers[size_t(q.right)], product);
        EXPECT_EQ(std::set<int>(q.answers.begin(), q.answers.end()).size(), 3u) << "all differ";
        for (int a : q.answers) {
            EXPECT_GE(a, 10);
            EXPECT_LE(a, 99);
        }
        rightPlaces.insert(q.right);

        ck::seedRandom(seed);
        ParentalGate::Question again = ParentalGate::makeQuestion();
        EXPECT_EQ(again.answers, q.answers);
        EXPECT_EQ(again.right, q.right);
    }
    EXPECT_EQ(rightPlaces.size(), 3u) << "the right answer is on every button in turn";
    EXPECT_EQ(products.count(9), 0u) << "3 x 3 has no two-digit answer";
    EXPECT_GT(products.size(), 20u);
}

} // namespace
