// The review prompt: shown in place of an interstitial, stars, rate, contact and close, and
// what it leaves behind in the store and in isReviewRunning.
#include "scenes/RatePopup.h"

#include "BridgeTestSupport.h"
#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "bridge/CommanBridge.h"
#include "bridge/RecordingHost.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneRegistry.h"
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <ctime>

using bridgetest::onScreen;
using bridgetest::ScriptedPlatform;
using bridgetest::TempDir;
using ck::GameHarness;
using ck::RecordingHost;
using ck::Vec2;

namespace {

// The tests count this effect: close, rate and contact each play it once, stars do not.
constexpr const char* kTap = "tap button.mp3";

class Prompt : public ::testing::Test {
protected:
    void SetUp() override {
        host = &RecordingHost::install();
        // The prompt shows nothing offline, so the tests need a host that answers yes.
        host->addMethod("isConnected", "()Z", true);
        start();
        // No interstitial of the scene's own gets in the way (nor moves the review turn).
        AdNetwork::getInstance()->lastInterstitialTime = std::time(nullptr) + 3600;
    }
    void TearDown() override {
        game.reset();
        ck::HostActivity::setInstance(nullptr);
    }

    // Can be called again within a test to play a restart or another scene. The old game goes
    // before the new one opens the same data folder. The new platform starts without an `opens`,
    // so links fail again until the test sets one, and pointers into the old game are dead.
    void start(const std::string& scene = "level_2") {
        game.reset();
        GameHarness::Options o;
        o.startScene = scene;
        // Today's flow as --no-parental-gate keeps it (parental_gate_test plays the gate).
        o.launch["no-parental-gate"] = "1";
        // Sharing the folder between starts is what lets a remembered answer survive a restart.
        o.dataDir = data.str();
        game = std::make_unique<GameHarness>(o);
        platform = &bridgetest::installScriptedPlatform(*game);
    }

    // The request is answered by the next frame. Returns null when the prompt was refused, which
    // some tests expect.
    RatePopup* show() {
        CommanBridge::getInstance()->showReviewPopUp();
        game->step();
        return prompt();
    }
    // Looked up afresh on each call, so it turns null once the prompt has left the scene, where a
    // kept pointer would dangle.
    RatePopup* prompt() const {
        ck::Scene* s = game->scene();
        return s ? dynamic_cast<RatePopup*>(s->getChildByName("RatePopup")) : nullptr;
    }

    void tap(const ck::Node* node) { bridgetest::tapNode(*game, node); }
    // Stars are counted from 1 as the player sees them: star 3 is stars[2].
    void tapStar(RatePopup* p, int i) { tap(p->stars[i - 1]); }

    std::vector<bool> glows(RatePopup* p) const {
        std::vector<bool> out;
        for (auto* g : p->starGlows)
            out.push_back(g->isVisible());
        return out;
    }
    // 0 while the prompt may come again, 1 once a link has opened and it is put away for good.
    int reviewKey() const { return ck::SettingsStore::instance().getInt("isReviewCancle"); }

    // Outlives each game started on it, and each test gets a folder of its own.
    TempDir data;
    RecordingHost* host = nullptr;
    ScriptedPlatform* platform = nullptr;
    std::unique_ptr<GameHarness> game;
};

TEST_F(Prompt, OpensOverTheRunningSceneWithNothingChosen) {
    RatePopup* p = show();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getParent(), game->scene());
    EXPECT_EQ(p->getLocalZOrder(), 5000);
    EXPECT_TRUE(isReviewRunning);
    EXPECT_EQ(p->selectedStars, 0);
    EXPECT_EQ(glows(p), std::vector<bool>(5, false));
    // A button that is not on offer stays in the tree at scale 0, so scale is what tells shown
    // from hidden.
    EXPECT_EQ(p->rateButton->getScale(), 0.0f);
    EXPECT_EQ(p->contactButton->getScale(), 0.0f);
    EXPECT_FALSE(p->backgroundItem->isEnabled());
    EXPECT_EQ(p->backgroundItem->getNormalImage()->getOpacity(), 150);
    // The panel is centred on the screen; the stars sit in a row across it.
    EXPECT_EQ(onScreen(p->backPanel), Vec2(568, 320));
    // Positions are in the panel's own coordinates, 99 apart: 93, 192, 291, 390 and 489.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p->stars[i]->getTag(), 101 + i);
        EXPECT_EQ(p->stars[i]->getPosition(), Vec2(93.0f + 99.0f * i, 231.0f));
    }
    EXPECT_EQ(p->contactButton->getTag(), 201);
    EXPECT_EQ(p->rateButton->getTag(), 202);
    EXPECT_EQ(p->closeButton->getPosition(), Vec2(537, 368));
}

// Up to three stars lead to the contact button, four and five to the rate button, and never both
// at once. Going down from 5 to 1 checks that the glows above the choice go out again.
TEST_F(Prompt, ThreeStarsOfferMailAndFiveTheStore) {
    RatePopup* p = show();
    tapStar(p, 3);
    EXPECT_EQ(glows(p), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(p->contactButton->getScale(), 1.0f);
    EXPECT_EQ(p->rateButton->getScale(), 0.0f);
    tapStar(p, 5);
    EXPECT_EQ(glows(p), std::vector<bool>(5, true));
    EXPECT_EQ(p->contactButton->getScale(), 0.0f);
    EXPECT_EQ(p->rateButton->getScale(), 1.0f);
    EXPECT_EQ(p->selectedStars, 5);
    tapStar(p, 1);
    EXPECT_EQ(glows(p), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(p->contactButton->getScale(), 1.0f);
    EXPECT_EQ(game->audio().effectCount(kTap), 0) << "stars make no sound";
}

TEST_F(Prompt, TheSameStarAgainChangesNothing) {
    RatePopup* p = show();
    tapStar(p, 4);
    auto before = glows(p);
    p->rateButton->setScale(0.5f); // marks any rewrite of the buttons
    tapStar(p, 4);
    EXPECT_EQ(glows(p), before);
    EXPECT_EQ(p->selectedStars, 4);
    // A choice sets the buttons to 0 or 1, so 0.5 survives only if the second tap left them alone.
    EXPECT_EQ(p->rateButton->getScale(), 0.5f);
}

TEST_F(Prompt, HiddenButtonsDoNothingAndCloseLetsItComeAgain) {
    // Links would open here, so a hidden button that still worked would show up in the list of
    // links.
    platform->opens = [](const std::string&) { return true; };
    RatePopup* p = show();
    Vec2 buttons = onScreen(p->rateButton);
    for (Vec2 d : {Vec2(0, 0), Vec2(2, 1), Vec2(-3, -2)})
        game->tap(buttons.x + d.x, buttons.y + d.y);
    EXPECT_TRUE(platform->urls.empty()) << "no button before a star is chosen";
    ASSERT_EQ(prompt(), p);

    tap(p->closeButton);
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_EQ(game->audio().effectCount(kTap), 1);
    EXPECT_TRUE(isReviewRunning) << "for 0.3 s after closing";
    // Still inside the 0.3 s at 0.25, past it at 0.35 after the next advance.
    game->advance(0.25);
    EXPECT_TRUE(isReviewRunning);
    game->advance(0.1);
    EXPECT_FALSE(isReviewRunning);
    EXPECT_EQ(reviewKey(), 0);

    ASSERT_NE(show(), nullptr) << "closing is not for good";
}

TEST_F(Prompt, TheNextInterstitialSlotShowsItAgainAfterClose) {
    AdNetwork* ads = AdNetwork::getInstance();
    // One slot before the review turn, and long enough since the last interstitial.
    auto handOff = [&] {
        // Both values are set for each round, because a hand-off itself changes them.
        ads->reviewTurnCounter = 9;
        ads->lastInterstitialTime = 0;
        ads->showInterstitial();
        game->step();
    };
    handOff();
    ASSERT_NE(prompt(), nullptr);
    tap(prompt()->closeButton);
    // Outlasts the 0.3 s in which isReviewRunning stays set after closing.
    game->advance(0.4);
    ASSERT_EQ(prompt(), nullptr);
    handOff();
    EXPECT_NE(prompt(), nullptr);
}

// The host is asked once, and its missing answer counts as offline. The counter still goes from 9
// to 1 and the time is still recorded, so the next interstitial call does not try the prompt again
// at once.
TEST_F(Prompt, OfflineShowsNothingButUsesTheSlot) {
    host->removeMethod("isConnected", "()Z");
    AdNetwork* ads = AdNetwork::getInstance();
    ads->reviewTurnCounter = 9;
    ads->lastInterstitialTime = 0;
    ads->showInterstitial();
    game->step();
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(isReviewRunning);
    EXPECT_EQ(host->callCount("isConnected"), 1);
    EXPECT_EQ(ads->reviewTurnCounter, 1);
    EXPECT_EQ(ads->lastInterstitialTime, ads->interstitialCallTime) << "the slot is used up";
}

// No `opens` is set, so the store link fails and the prompt stays up for more taps. A running
// action on the button is what blocks a tap: the second adds no link, the third, after 0.6 s,
// does.
TEST_F(Prompt, AButtonStillInItsJellyIgnoresTaps) {
    RatePopup* p = show();
    tapStar(p, 5);
    tap(p->rateButton); // the store does not open: the prompt stays
    ASSERT_EQ(platform->urls.size(), 1u);
    EXPECT_GT(p->rateButton->runningActionCount(), 0);
    tap(p->rateButton);
    EXPECT_EQ(platform->urls.size(), 1u) << "ignored while it squashes";
    game->advance(0.6);
    EXPECT_EQ(p->rateButton->runningActionCount(), 0);
    EXPECT_FLOAT_EQ(p->rateButton->getScaleX(), baseScale()) << "left at the end of its jelly";
    EXPECT_FLOAT_EQ(p->rateButton->getScaleY(), baseScale());
    tap(p->rateButton);
    EXPECT_EQ(platform->urls.size(), 2u);
    EXPECT_EQ(prompt(), p);
    EXPECT_EQ(reviewKey(), 0);
}

TEST_F(Prompt, AStarPutsAwayTheOtherButtonEvenMidJelly) {
    RatePopup* p = show();
    tapStar(p, 2);
    tap(p->contactButton); // neither mail nor store opens: the prompt stays
    ASSERT_GT(p->contactButton->runningActionCount(), 0);
    tapStar(p, 5);
    // Longer than the jelly, which is over within 0.6 s, so an action left running would have had
    // time to change the scale.
    game->advance(0.7);
    EXPECT_EQ(p->contactButton->getScaleX(), 0.0f) << "its jelly must not bring it back";
    EXPECT_EQ(p->rateButton->getScale(), 1.0f);
}

struct Outcome {
    const char* name;
    // Below 4 the test taps contact, from 4 on it taps rate.
    int stars;
    bool mailOpens, storeOpens;
    /// Links asked for, in order.
    std::vector<std::string> links;
    // True when one of the links opened: the prompt closes and is never shown again.
    bool forGood;
};

class PromptOutcome : public Prompt, public ::testing::WithParamInterface<Outcome> {};

// ContactFallsBackToTheStore, traced: one star offers contact, the mail link is refused, the store
// link opens, so both are asked for in that order and the key becomes 1. With neither opening, the
// prompt stays, isReviewRunning stays set and the key stays 0.
TEST_P(PromptOutcome, OpensTheLinksAndRemembersSuccessAcrossRestarts) {
    const Outcome& c = GetParam();
    platform->opens = [&](const std::string& url) {
        return url.rfind("mailto:", 0) == 0 ? c.mailOpens : c.storeOpens;
    };
    RatePopup* p = show();
    tapStar(p, c.stars);
    tap(c.stars < 4 ? p->contactButton : p->rateButton);
    std::vector<std::string> expected;
    for (const auto& l : c.links)
        expected.push_back(l == "mail" ? CommanBridge::reviewMailLink()
                                       : CommanBridge::appPageLink());
    EXPECT_EQ(platform->urls, expected);
    EXPECT_EQ(game->audio().effectCount(kTap), 1);
    game->advance(0.4);
    EXPECT_EQ(prompt() == nullptr, c.forGood);
    EXPECT_EQ(isReviewRunning, !c.forGood);
    EXPECT_EQ(reviewKey(), c.forGood ? 1 : 0);
    if (!c.forGood) return;

    EXPECT_EQ(show(), nullptr) << "never again";
    start(); // the same data folder: the next launch
    EXPECT_EQ(reviewKey(), 1);
    EXPECT_EQ(show(), nullptr) << "not after a restart either";
    EXPECT_FALSE(isReviewRunning);
}

// RateWithoutAStore lets mail open to show that rate does not fall back to it; the fallback runs
// only from mail to store.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptOutcome,
    ::testing::Values(Outcome{"RateOpensTheStore", 5, false, true, {"store"}, true},
                      Outcome{"RateWithoutAStore", 4, true, false, {"store"}, false},
                      Outcome{"ContactOpensTheMail", 3, true, true, {"mail"}, true},
                      Outcome{
                          "ContactFallsBackToTheStore", 1, false, true, {"mail", "store"}, true},
                      Outcome{"ContactWithNeither", 2, false, false, {"mail", "store"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The probe sits in the scene under the prompt and counts the touches that get through. Two taps
// on the backdrop make 2, and a star tap is both counted as the third and taken by the star.
TEST_F(Prompt, TouchesOutsideItReachTheSceneBelow) {
    int below = 0;
    auto probe = std::make_unique<ck::Node>();
    auto listener = std::make_unique<ck::TouchListener>();
    listener->onTouchesBegan = [&](const std::vector<ck::Touch*>&) { ++below; };
    probe->addEventListener(std::move(listener));
    game->scene()->addChild(std::move(probe), 0, "probe");
    game->step();

    RatePopup* p = show();
    game->tap(100, 100); // on the dimmed backdrop, outside every element
    game->tap(1100, 600);
    EXPECT_EQ(below, 2);
    EXPECT_EQ(p->selectedStars, 0);
    EXPECT_EQ(game->audio().effectCount(kTap), 0);
    EXPECT_EQ(prompt(), p);

    tapStar(p, 2); // not swallowed by the prompt either
    EXPECT_EQ(below, 3);
    EXPECT_EQ(p->selectedStars, 2);
}

TEST_F(Prompt, WorksInASqueezedScene) {
    // The scale a banner 64 high gives the scene. The taps go through the nodes' parents, so they
    // land where the squeezed prompt is drawn.
    game->scene()->setScaleY(0.9f);
    RatePopup* p = show();
    tapStar(p, 4);
    EXPECT_EQ(p->selectedStars, 4);
    tap(p->closeButton);
    EXPECT_EQ(prompt(), nullptr);
}

// The 0.3 s reset of isReviewRunning runs on the scene being replaced and is lost with it. The
// flag then stays set through level_2, however long it runs, until level_1 starts.
TEST_F(Prompt, ASceneReplacedWithinTheClosingTimeTakesTheResetWithIt) {
    RatePopup* p = show();
    tap(p->closeButton);
    ck::Director::instance().replaceScene(ck::SceneRegistry::instance().create("level_2"));
    game->advance(1.0);
    EXPECT_EQ(game->sceneName(), "level_2");
    EXPECT_TRUE(isReviewRunning) << "the delayed reset went with the old scene";
    ck::Director::instance().replaceScene(ck::SceneRegistry::instance().create("level_1"));
    game->step();
    game->step();
    EXPECT_EQ(game->sceneName(), "level_1");
    EXPECT_FALSE(isReviewRunning) << "Level 1 clears it when it starts";
}

TEST_F(Prompt, OnlyOnePromptAtATime) {
    RatePopup* first = show();
    CommanBridge::getInstance()->showReviewPopUp();
    game->step();
    int prompts = 0;
    // Counted by hand, since a lookup by name returns a single node and would hide a second one.
    for (ck::Node* child : game->scene()->getChildren())
        if (child->getName() == "RatePopup") ++prompts;
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(prompt(), first);
}

// The first press is used up by the prompt and leaves the scene in place; only the second, with
// the prompt gone, leads to the main screen.
TEST_F(Prompt, TheEndScenesBackKeyClosesItThenLeaves) {
    start("Game_Over_Scean");
    RatePopup* p = show();
    ASSERT_NE(p, nullptr);
    game->keyBack();
    game->step();
    EXPECT_EQ(prompt(), nullptr);
    game->advance(0.4);
    EXPECT_FALSE(isReviewRunning);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean");
    game->keyBack();
    game->advance(0.6);
    EXPECT_EQ(game->sceneName(), "Main_Screen");
}

} // namespace
