// The ad mediation inside the running game: the interval test, the three chains over the
// scripted ad kit and the recording host, the view scale, the rewarded outcomes.
#include "AdTestSupport.h"

#include "ads/AdCallbacks.h"
#include "app/GameState.h"
#include "bridge/CommanBridge.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/RecordingHost.h"
#include "desktop/Harness.h"
#include "engine/core/Director.h"
#include "engine/core/SceneRegistry.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WallClock.h"
#include "support/ScriptedAdKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using adtest::Names;
using ck::Node;
using nlohmann::json;

namespace {

// The same singleton the game writes to, so the tests read back what the ad layer stored.
ck::SettingsStore& store() {
    return ck::SettingsStore::instance();
}

// Default order for the interstitial and the rewarded lists in create(); several expected call
// sequences below depend on it.
const Names kChainDefaults{"UNITY", "APPLOVIN", "ADMOB"};

class Mediation : public ::testing::Test {
protected:
    // The ad layer of an earlier test is ended before the harness starts, so the launch works with
    // a new one and with this fixture's service URL.
    void SetUp() override {
        AdNetwork::destroyInstance();
        ck::GameHarness::Options o;
        o.startScene = "Main_Screen";
        o.launch = {{"ad-config-url", service.url()}};
        game = std::make_unique<ck::GameHarness>(o);
        // After the launch, so that nothing the start-up does replaces them.
        ck::setWallClock([this] { return now; });
        auto k = std::make_unique<ck::ScriptedAdKit>();
        // The plain pointer is taken before ownership moves to AdKit; it may be used until
        // TearDown replaces the instance.
        kit = k.get();
        ck::AdKit::setInstance(std::move(k));
        host = &ck::RecordingHost::install();
        // The review prompt's turn has tests of its own.
        store().setInt("isReviewCancle", 1);
    }
    // The game ends first, then the ad layer, and only then the kit: ending the ad layer takes its
    // listeners off the kit, so the kit must still be there. The clock goes too, because its
    // function reads this fixture.
    void TearDown() override {
        game.reset();
        AdNetwork::destroyInstance();
        ck::AdKit::setInstance(nullptr);
        ck::HostActivity::setInstance(nullptr);
        ck::setWallClock({});
    }

    /// The ad layer with these lists (the service's reply, a failure, has come and gone).
    AdNetwork* create(Names inter = kChainDefaults, Names banner = {},
                      Names reward = kChainDefaults) {
        AdNetwork* ads = AdNetwork::getInstance();
        game->step();
        interstitialAdSequence = std::move(inter);
        bannerAdSequence = std::move(banner);
        rewardAdSequence = std::move(reward);
        kit->calls.clear();
        return ads;
    }

    // Counts the trace events of one kind. With an empty `field` they all count; otherwise the
    // field must equal `value`, and an event without the field is compared as an empty string.
    int events(const std::string& ev, const std::string& field = {},
               const std::string& value = {}) const {
        int n = 0;
        for (const json& e : game->events(ev))
            if (field.empty() || e.value(field, "") == value) ++n;
        return n;
    }
    ck::Scene* scene() const { return ck::Director::instance().getRunningScene(); }

    // The clock function reads this at each call, so changing it moves the time for the ad layer
    // at once, without a step.
    int64_t now = 1'800'000'000;
    adtest::ConfigServer service; // answers 500 unless a test says otherwise
    std::unique_ptr<ck::GameHarness> game;
    ck::ScriptedAdKit* kit = nullptr;
    ck::RecordingHost* host = nullptr;
};

// --- Interval ----------------------------------------------------------------------------------

TEST_F(Mediation, FirstInterstitialAtOnceThenNotBeforeTheInterval) {
    kit->unityReady = {"video"};
    AdNetwork* ads = create();
    ads->showInterstitial();
    EXPECT_EQ(kit->count("unity.show video"), 1)
        << "creation put the last one AD_SHOW_COUNTER seconds back";
    EXPECT_EQ(ads->lastInterstitialTime, now);

    now += 5;
    ads->showInterstitial();
    EXPECT_EQ(kit->count("unity.ready video"), 1) << "5 s after the last: not even asked";
    EXPECT_EQ(ads->interstitialCallTime, now);

    now += 25;
    ads->showInterstitial();
    EXPECT_EQ(kit->count("unity.show video"), 2) << "30 s after the last";
}

TEST_F(Mediation, ACounterRaisedTo60FiveSecondsAfterCreationHoldsTheNextOneBack) {
    kit->unityReady = {"video"};
    service.answer(200, adtest::reply({{"adTimer", "60"}}));
    const int64_t created = now;
    AdNetwork* ads = AdNetwork::getInstance();
    EXPECT_EQ(ads->lastInterstitialTime, created - 30);
    now += 5;
    game->step(); // the reply lands
    ASSERT_EQ(AD_SHOW_COUNTER, 60);
    ads->showInterstitial();
    EXPECT_EQ(kit->count("unity.show video"), 0) << "35 s since the last is below 60";
    now = created + 30;
    ads->showInterstitial();
    EXPECT_EQ(kit->count("unity.show video"), 1) << "60 s since the last";
}

// --- The interstitial chain ----------------------------------------------------------------------

struct ChainCase {
    const char* name;
    Names sequence;
    // The placements each kit network reports as ready; one left out cannot be served.
    std::set<std::string> unityReady, adMobAvailable;
    // A method left out of the map does not exist on the host at all, which is a different case
    // from one that answers false.
    std::map<std::string, bool> hostMethods; // boolean host methods and their answers
    // A kit call is written as the kit records it, with its placement; a host method is its bare
    // name. The test tells them apart by the leading "show".
    const char* shownBy;                     // the kit call or host method that shows; "" for none
    const char* notAsked = "";               // a kit call that must not happen
};

// Lets googletest print a case by its name in messages.
std::ostream& operator<<(std::ostream& os, const ChainCase& c) {
    return os << c.name;
}

// The rows separate two ways of not showing an ad: a known network that cannot serve passes the
// request on, while a name the chain does not know ends it, even with a ready network behind it.
const ChainCase kChains[] = {
    {"unity_and_applovin_cannot_admob_shows",
     kChainDefaults,
     {},
     {"gameover"},
     {{"showApplovinFullAd", false}},
     "admob.show gameover"},
    {"nobody_can_serve", kChainDefaults, {}, {}, {{"showApplovinFullAd", false}}, ""},
    {"unity_serves_first",
     kChainDefaults,
     {"video"},
     {"gameover"},
     {{"showApplovinFullAd", true}},
     "unity.show video",
     "admob.available gameover"},
    {"applovin_through_the_host",
     kChainDefaults,
     {},
     {"gameover"},
     {{"showApplovinFullAd", true}},
     "showApplovinFullAd"},
    {"startapp_through_the_host",
     {"STARTAPP", "ADMOB"},
     {},
     {"gameover"},
     {{"showStartAppFullAd", true}},
     "showStartAppFullAd"},
    {"missing_host_method_cannot_serve",
     {"STARTAPP", "APPLOVIN", "ADMOB"},
     {},
     {"gameover"},
     {},
     "admob.show gameover"},
    {"first_entry_no_network_name",
     {"ad_name Not Set", "UNITY"},
     {"video"},
     {},
     {},
     "",
     "unity.ready video"},
    {"unknown_name_ends_the_chain",
     {"UNITY", "SOMETHING", "ADMOB"},
     {},
     {"gameover"},
     {},
     "",
     "admob.available gameover"},
    {"empty_list", {}, {"video"}, {"gameover"}, {}, ""},
};

class InterstitialChain : public Mediation, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(InterstitialChain, ShowsTheFirstNetworkThatServes) {
    const ChainCase& c = GetParam();
    kit->unityReady = c.unityReady;
    kit->adMobAvailable = c.adMobAvailable;
    for (const auto& [method, answer] : c.hostMethods)
        host->addMethod(method, "()Z", answer);
    AdNetwork* ads = create(c.sequence);
    const int64_t before = ads->lastInterstitialTime;

    ads->showInterstitial();
    const std::string shown = c.shownBy;
    int kitShows = kit->count("unity.show video") + kit->count("admob.show gameover");
    if (shown.empty()) {
        EXPECT_EQ(kitShows, 0);
        EXPECT_EQ(ads->lastInterstitialTime, before) << "only a network that serves moves the time";
        EXPECT_EQ(events("ad", "call", "show"), 0);
    } else {
        EXPECT_EQ(ads->lastInterstitialTime, now);
        EXPECT_EQ(events("ad", "call", "show"), 1);
        if (shown.rfind("show", 0) == 0) {
            EXPECT_EQ(kitShows, 0);
            EXPECT_EQ(host->callCount(shown), 1);
        } else {
            EXPECT_EQ(kitShows, 1);
            EXPECT_EQ(kit->count(shown), 1);
        }
    }
    if (*c.notAsked) {
        EXPECT_EQ(kit->count(c.notAsked), 0) << "the chain stopped before it";
    }

    // Nothing shown: the next request, in the same second, walks the chain again.
    if (shown.empty() && !c.sequence.empty() && c.sequence[0] == "UNITY") {
        ads->showInterstitial();
        EXPECT_EQ(kit->count("unity.ready video"), 2);
    }
}

// The row names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Chains, InterstitialChain, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Banners and the view scale ----------------------------------------------------------------

TEST_F(Mediation, LoadAdKitRegistersPreloadsAndStartsTheBannerChain) {
    AdNetwork* ads = create(kChainDefaults, {"ADMOB"});
    ads->initAdKit();
    ads->loadAdKit();
    // The comparison covers order as well: registration and listeners come before any load, and
    // the banner's "home" request follows the two preloads.
    EXPECT_EQ(kit->calls, (std::vector<std::string>{"admob.init", "unity.init", "admob.listener",
                                                    "unity.listener", "admob.cache gameover",
                                                    "admob.cache rewarded", "admob.cache home"}));
    EXPECT_EQ(kit->adMobListener(), ads);
    EXPECT_EQ(kit->unityAdsListener(), ads);
    // The flag stays up from the request until the kit answers for "home"; the banner callbacks
    // act only while it is set.
    EXPECT_TRUE(ads->isAdmobBannerRequested);
    AdNetwork::destroyInstance();
    EXPECT_EQ(kit->adMobListener(), nullptr) << "the kit never calls an ended ad layer";
    EXPECT_EQ(kit->unityAdsListener(), nullptr);
}

TEST_F(Mediation, AnEmptyBannerListShowsNoBanner) {
    AdNetwork* ads = create(kChainDefaults, {});
    // The host can do everything, so only the empty list can be the reason that nothing is loaded.
    host->addAllMethods(true);
    ads->loadAdKit();
    game->advance(1.5);
    EXPECT_EQ(kit->count("admob.cache home"), 0);
    EXPECT_EQ(host->callCount("appLovinBannerLoad") + host->callCount("startAppBannerLoad"), 0);
    EXPECT_FLOAT_EQ(store().getFloat("AdScaleRatio"), 1.0f);
    EXPECT_FLOAT_EQ(scene()->getScaleY(), 1.0f);
}

TEST_F(Mediation, AdMobBannerOf100PixelsOnA1000PixelWindow) {
    // The ratio is 1 - banner height / window height, here 1 - 100/1000 = 0.9.
    CurscreenSize = ck::Size(1600, 1000);
    kit->bannerHeight = 100;
    // The scripted answer is held back until deliver(), which makes the state between request and
    // answer testable.
    kit->cacheAnswers["home"] = ck::ScriptedAdKit::Answer::Receive;
    AdNetwork* ads = create(kChainDefaults, {"ADMOB"});
    ads->loadAdKit();
    EXPECT_FLOAT_EQ(store().getFloat("AdScaleRatio"), 1.0f) << "nothing before the kit answers";
    ASSERT_EQ(kit->deliver(), 1);
    EXPECT_EQ(kit->count("admob.show home"), 1);
    // Calls are recorded as name, space, placement; the trailing space is what an empty placement
    // leaves.
    EXPECT_EQ(kit->count("admob.bannerHeight "), 1) << "the height is asked with an empty name";
    EXPECT_FALSE(ads->isAdmobBannerRequested);
    EXPECT_FLOAT_EQ(store().getFloat("AdScaleRatio"), 0.9f);

    game->advance(0.5);
    EXPECT_LT(scene()->getScaleY(), 1.0f);
    EXPECT_GT(scene()->getScaleY(), 0.9f) << "animated over 1 s";
    // Together with the first 0.5 s this makes 1.05 s, just past the end of the animation.
    game->advance(0.55);
    EXPECT_FLOAT_EQ(scene()->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(scene()->getScaleX(), 1.0f);

    // The new scene has to take its scale from the stored ratio, as no banner answer arrives for
    // it.
    ck::Director::instance().replaceScene(ck::SceneRegistry::instance().create("Main_Screen"));
    game->step();
    EXPECT_FLOAT_EQ(scene()->getScaleY(), 0.9f) << "the next scene starts squeezed";
    EXPECT_EQ(scene()->runningActionCount(), 0) << "without an animation";
}

TEST_F(Mediation, TheSameRatioTwiceDoesNothing) {
    AdNetwork* ads = create();
    ads->setViewScaleRatio(0.8f, 2);
    EXPECT_EQ(scene()->runningActionCount(), 1);
    // Lets the first animation finish, so that an action found below could only come from the
    // second call.
    game->advance(1.1);
    EXPECT_FLOAT_EQ(scene()->getScaleY(), 0.8f);
    const int writes = events("setting", "key", "AdScaleRatio");
    // The other argument differs from the first call, so it is the equal ratio alone that stops
    // the work.
    ads->setViewScaleRatio(0.8f, 1);
    EXPECT_EQ(scene()->runningActionCount(), 0) << "no action is run";
    EXPECT_EQ(events("setting", "key", "AdScaleRatio"), writes) << "nothing is stored";
}

TEST_F(Mediation, RatiosThatWouldFoldTheGameAwayAreIgnored) {
    adtest::LogLines logs;
    AdNetwork* ads = create(kChainDefaults, {"ADMOB"});
    // Zero, negative, above 1 and not a number. NaN needs a case of its own because every ordered
    // comparison with it is false, so a test for values out of range alone would let it through.
    for (float bad : {0.0f, -0.5f, 1.5f, std::nanf("")})
        ads->setViewScaleRatio(bad, 2);
    // A banner as high as the launch window, through the AdMob path.
    CurscreenSize = ck::Size(1136, 640);
    // 1 - 640/640 gives 0, so the banner path itself arrives at a ratio that has to be refused.
    kit->bannerHeight = 640;
    kit->cacheAnswers["home"] = ck::ScriptedAdKit::Answer::Receive;
    ads->loadAdKit();
    kit->deliver();
    EXPECT_FLOAT_EQ(store().getFloat("AdScaleRatio"), 1.0f);
    EXPECT_EQ(scene()->runningActionCount(), 0);
    EXPECT_TRUE(logs.contains("view scale"));
}

TEST_F(Mediation, AdMobBannerAnswersOnlyCountWhileRequested) {
    host->addMethod("startAppBannerLoad", "()V");
    AdNetwork* ads = create(kChainDefaults, {"ADMOB", "STARTAPP", "APPLOVIN"});
    // Nothing has been requested yet, so neither a failure nor a success for the right placement
    // may move the chain or show a banner.
    ads->adViewDidFailToReceiveAdWithError("home", "stray");
    ads->adViewDidReceiveAd("home");
    EXPECT_EQ(ads->bannerAdIndex, 0u) << "a failure nobody waited for is ignored";
    EXPECT_EQ(kit->count("admob.show home"), 0);

    ads->loadAdKit();
    // The placement must match too: a failed interstitial load must not use up the banner request.
    ads->adViewDidFailToReceiveAdWithError("gameover", "another placement");
    EXPECT_TRUE(ads->isAdmobBannerRequested);
    EXPECT_EQ(host->callCount("startAppBannerLoad"), 0);
    ads->adViewDidFailToReceiveAdWithError("home", "no fill");
    EXPECT_EQ(host->callCount("startAppBannerLoad"), 1) << "the chain goes on";
    // The first failure took the flag down, so a repeated one no longer counts.
    ads->adViewDidFailToReceiveAdWithError("home", "again");
    EXPECT_EQ(host->callCount("startAppBannerLoad"), 1);
    // The index points behind the last network tried: 1 after ADMOB, 2 after STARTAPP. A third
    // step would have reached APPLOVIN.
    EXPECT_EQ(ads->bannerAdIndex, 2u);
}

TEST_F(Mediation, HostBannersAnswerThroughTheNativeCallbacks) {
    host->addMethod("appLovinBannerLoad", "()V");
    host->addMethod("startAppBannerLoad", "()V");
    AdNetwork* ads = create(kChainDefaults, {"APPLOVIN", "STARTAPP", "ADMOB"});
    ads->loadAdKit();
    EXPECT_EQ(host->callCount("appLovinBannerLoad"), 1);
    EXPECT_EQ(host->callCount("startAppBannerLoad"), 0) << "waits for the host's answer";
    // The host's answers take effect in the ad layer during the next step, so each callback here
    // is followed by one.
    NativeCallbacks::failedToLoadBanner();
    game->step();
    EXPECT_EQ(host->callCount("startAppBannerLoad"), 1);
    // The argument is the banner's height: 64 on a height of 640 gives 0.9.
    NativeCallbacks::resetviewscale(64);
    game->step();
    EXPECT_FLOAT_EQ(store().getFloat("AdScaleRatio"), 0.9f);
    NativeCallbacks::resetviewscale1();
    game->step();
    EXPECT_FLOAT_EQ(store().getFloat("AdScaleRatio"), 1.0f);
    // The chain stopped at the host banner that loaded; ADMOB behind it was not asked.
    EXPECT_EQ(kit->count("admob.cache home"), 0);
}

// No method is added to the host, so both host networks are passed over within the one loadAdKit()
// call.
TEST_F(Mediation, AHostWithoutTheBannerMethodPassesToTheNextNetwork) {
    AdNetwork* ads = create(kChainDefaults, {"APPLOVIN", "STARTAPP", "ADMOB"});
    ads->loadAdKit();
    EXPECT_EQ(host->callCount("appLovinBannerLoad"), 0) << "nothing to call";
    EXPECT_EQ(kit->count("admob.cache home"), 1) << "no answer can ever come from a missing method";
}

// Unlike a missing host method, UNITY does not hand the banner on, so ADMOB after it gets no
// request.
TEST_F(Mediation, UnityHasNoBannerAndEndsTheBannerChain) {
    AdNetwork* ads = create(kChainDefaults, {"UNITY", "ADMOB"});
    ads->loadAdKit();
    EXPECT_EQ(kit->count("admob.cache home"), 0);
    EXPECT_FALSE(ads->isAdmobBannerRequested);
}

// --- Rewarded videos -----------------------------------------------------------------------------

TEST_F(Mediation, OneFailedCallbackWalksTheRewardedListToTheMessageBox) {
    AdNetwork* ads = create();
    // One failure report is enough to go through the whole list, as each network that cannot serve
    // leads straight to the next.
    NativeCallbacks::rewardAdFailedCallback();
    game->step();
    // ADMOB has nothing available, so an ad is requested for a later time. APPLOVIN, between the
    // two, goes through the host and is therefore counted separately.
    EXPECT_EQ(kit->calls,
              (std::vector<std::string>{"unity.ready rewardedVideo", "admob.available rewarded",
                                        "admob.cache rewarded"}));
    EXPECT_EQ(host->callCount("showApplovinRewardAd"), 1);
    auto boxes = game->events("messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].value("title", ""), "No Ads To Display");
    EXPECT_EQ(boxes[0].value("text", ""), "Please Try After Sometime");
    EXPECT_EQ(ads->rewardAdResult, 2);

    kit->calls.clear();
    // The index already stands behind the last entry, so this report asks no network and leads
    // directly to a second message box.
    NativeCallbacks::rewardAdFailedCallback();
    game->step();
    EXPECT_TRUE(kit->calls.empty()) << "the index is never reset";
    EXPECT_EQ(game->events("messagebox").size(), 2u);
}

struct RewardCase {
    const char* name;
    Names sequence;
    // What happens after the ad has been shown: listener calls made on the ad layer directly, or
    // reports sent by the host.
    std::function<void(AdNetwork*, ck::ScriptedAdKit*)> play;
    // 0 while nothing is decided, 1 for earned, 2 for failed.
    int result;
    // Expected IS_Admob_Reward_Check at the end. A close that follows the reward takes the flag
    // down again; a reward that comes after the closes leaves it up.
    bool rewardFlag;
};

std::ostream& operator<<(std::ostream& os, const RewardCase& c) {
    return os << c.name;
}

// The ADMOB rows cover both orders of reward and close, since either must end as earned. The calls
// in a row run without a step between them, so a close is not yet final when the reward follows
// directly.
const RewardCase kRewards[] = {
    {"admob_reward_then_both_closes_is_earned",
     {"ADMOB"},
     [](AdNetwork* a, ck::ScriptedAdKit*) {
         a->reward("rewarded", "coins", 1);
         a->adViewWillDismissScreen("rewarded");
         a->adViewDidDismissScreen("rewarded");
     },
     1,
     false},
    {"admob_reward_after_the_closes_is_earned",
     {"ADMOB"},
     [](AdNetwork* a, ck::ScriptedAdKit*) {
         a->adViewWillDismissScreen("rewarded");
         a->adViewDidDismissScreen("rewarded");
         a->reward("rewarded", "coins", 1);
     },
     1,
     true},
    {"admob_closed_without_reward_failed",
     {"ADMOB"},
     [](AdNetwork* a, ck::ScriptedAdKit*) {
         a->adViewWillDismissScreen("rewarded");
         a->adViewDidDismissScreen("rewarded");
     },
     2,
     false},
    {"admob_close_of_another_placement",
     {"ADMOB"},
     [](AdNetwork* a, ck::ScriptedAdKit*) { a->adViewDidDismissScreen("gameover"); },
     0,
     false},
    {"unity_finish_whatever_the_state",
     {"UNITY"},
     [](AdNetwork* a, ck::ScriptedAdKit*) {
         // The finish state is not looked at: a skipped video counts as earned just like a
         // completed one.
         a->unityAdsDidFinish("rewardedVideo", ck::UnityAdsFinishState::Skipped);
     },
     1,
     false},
    {"unity_finish_of_the_interstitial",
     {"UNITY"},
     [](AdNetwork* a, ck::ScriptedAdKit*) {
         // Only the rewarded placement decides the result; the end of an interstitial leaves it at
         // 0.
         a->unityAdsDidFinish("video", ck::UnityAdsFinishState::Completed);
     },
     0,
     false},
    {"host_reports_success",
     {"STARTAPP"},
     [](AdNetwork*, ck::ScriptedAdKit*) { NativeCallbacks::rewardAdSuccessCallback(); },
     1,
     false},
    {"host_shows_and_nothing_is_reported_yet",
     {"APPLOVIN"},
     [](AdNetwork*, ck::ScriptedAdKit*) {},
     0,
     false},
};

class RewardedOutcome : public Mediation, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedOutcome, EndsWithTheRightResult) {
    const RewardCase& c = GetParam();
    // Each network is able to serve, so the one name in the row's list settles which of them
    // shows.
    kit->adMobAvailable = {"rewarded"};
    kit->unityReady = {"rewardedVideo"};
    host->addMethod("showStartAppRewardAd", "()Z", true);
    host->addMethod("showApplovinRewardAd", "()Z", true);
    AdNetwork* ads = create(kChainDefaults, {}, c.sequence);
    ads->showRewardAdWithSequence();
    EXPECT_EQ(events("ad", "call", "show"), 1);
    c.play(ads, kit);
    // Needed for the rows in which the host reports, as those reports wait for the next step.
    game->step();
    EXPECT_EQ(ads->rewardAdResult, c.result);
    EXPECT_EQ(IS_Admob_Reward_Check, c.rewardFlag);
    EXPECT_EQ(game->events("messagebox").size(), 0u) << "only an exhausted list shows the message";
}

INSTANTIATE_TEST_SUITE_P(Rewards, RewardedOutcome, ::testing::ValuesIn(kRewards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mediation, ListenerCallsWithoutAMeaningMoveNothing) {
    kit->cacheAnswers["home"] = ck::ScriptedAdKit::Answer::None;
    AdNetwork* ads = create(kChainDefaults, {"ADMOB", "STARTAPP"});
    ads->loadAdKit();
    kit->calls.clear();
    ads->unityAdsDidError(ck::UnityAdsError::ShowError, "video failed");
    ads->unityAdsDidStart("video");
    ads->unityAdsReady("video");
    ads->unityAdsDidClick("video");
    ads->unityAdsPlacementStateChanged("video", ck::UnityAdsPlacementState::Waiting,
                                       ck::UnityAdsPlacementState::NoFill);
    ads->adViewWillPresentScreen("gameover");
    ads->adViewWillLeaveApplication("gameover");
    ads->adViewDidFailToReceiveAdWithError("gameover", "interstitial failed");
    EXPECT_TRUE(kit->calls.empty());
    EXPECT_EQ(ads->bannerAdIndex, 1u);
    EXPECT_EQ(ads->interstitialAdIndex, 0u);
    EXPECT_EQ(ads->rewardAdIndex, 0u);
    EXPECT_EQ(ads->rewardAdResult, 0);
    EXPECT_TRUE(ads->isAdmobBannerRequested);
}

// --- The review prompt's turn ------------------------------------------------------------------

struct TurnCase {
    const char* name;
    int reviewCancle;       // the stored "isReviewCancle"
    bool online;            // the host reports a connection
    // Counted over requests that pass the interval test, not over all calls.
    std::vector<int> slots; // the passing requests (1-based) handed to the review prompt
    bool promptShows;
};

std::ostream& operator<<(std::ostream& os, const TurnCase& c) {
    return os << c.name;
}

// The counter starts at 7 and the turn comes at 10, so the third passing request takes it (8, 9,
// 10). It then restarts at 1 and needs nine more, which gives 12 and 21.
const TurnCase kTurns[] = {
    {"third_then_every_ninth", 0, true, {3, 12, 21}, true},
    {"never_once_rated", 1, true, {}, false},
    {"offline_the_slot_is_still_used", 0, false, {3, 12, 21}, false},
};

class ReviewTurn : public Mediation, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ReviewTurn, TakesItsSlotsAmongTheInterstitials) {
    const TurnCase& c = GetParam();
    store().setInt("isReviewCancle", c.reviewCancle);
    if (c.online) host->addMethod("isConnected", "()Z", true);
    kit->unityReady = {"video"};
    AdNetwork* ads = create();
    EXPECT_EQ(ads->reviewTurnCounter, 7);

    std::vector<int> handedOff, prompts;
    int passing = 0;
    for (int call = 1; passing < 22; ++call) {
        // Every other request comes too soon; those do not count towards the turn.
        now += call % 2 ? 30 : 5;
        const int shows = kit->count("unity.show video");
        const int reviews = events("ad", "call", "review");
        ads->showInterstitial();
        if (call % 2 == 0) {
            EXPECT_EQ(kit->count("unity.show video"), shows)
                << "request " << call << " came too soon";
            EXPECT_EQ(events("ad", "call", "review"), reviews);
            continue;
        }
        ++passing;
        if (events("ad", "call", "review") > reviews) {
            handedOff.push_back(passing);
            EXPECT_EQ(kit->count("unity.show video"), shows)
                << "the prompt takes the interstitial's place";
            EXPECT_EQ(ads->lastInterstitialTime, now) << "the slot counts as used";
            EXPECT_EQ(ads->reviewTurnCounter, 1);
        } else {
            EXPECT_EQ(kit->count("unity.show video"), shows + 1) << "passing request " << passing;
        }
        if (Node* prompt = scene()->getChildByName("RatePopup")) {
            prompts.push_back(passing);
            EXPECT_EQ(prompt->getLocalZOrder(), 5000);
            CommanBridge::getInstance()->Remove_ReviewPopUP();
            game->advance(0.4);
        }
        EXPECT_LE(ads->reviewTurnCounter, 10);
    }
    EXPECT_EQ(handedOff, c.slots);
    EXPECT_EQ(prompts, c.promptShows ? c.slots : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Turns, ReviewTurn, ::testing::ValuesIn(kTurns),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
