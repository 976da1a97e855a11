// CommanBridge: the host calls, the links, the volume and share callbacks of the host, and the
// share flow with the settings panel.
#include "bridge/CommanBridge.h"

#include "BridgeTestSupport.h"
#include "ads/AdCallbacks.h"
#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/RecordingHost.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Scene.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/SettingsStore.h"
#include "scenes/SettingPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>

using bridgetest::LogCapture;
using ck::GameHarness;
using ck::RecordingHost;

namespace {

// The expected links are put together here from the build settings, so a new package id or host
// moves both sides, while a change to the path or query form fails.
TEST(CommanBridgeLinks, StoreAndMailLinksHaveTheirFixedForm) {
    std::string store = ck::build::kStoreHost;
    EXPECT_EQ(CommanBridge::appPageLink(),
              store + "/store/apps/details?id=" + ck::build::kPackageId);
    // Spaces in a developer's name have to become plus signs, or the query would not be one word.
    EXPECT_EQ(CommanBridge::developerPageLink("Happy Kids Studio"),
              store + "/store/apps/developer?id=Happy+Kids+Studio");
    // Without an argument the link is the one for the developer id of the build settings.
    EXPECT_EQ(CommanBridge::developerPageLink(),
              CommanBridge::developerPageLink(ck::build::kDeveloperId));
    char mail[512];
    // snprintf cuts the text at 511 characters; settings long enough to pass that would no longer
    // compare equal to the full link.
    std::snprintf(mail, sizeof mail,
                  "mailto:to=%s?cc=&subject=%s Review &body=Write us your valuable review",
                  ck::build::kSupportMail, ck::build::kProductTitle);
    EXPECT_EQ(CommanBridge::reviewMailLink(), mail);
}

// Runs level_2 against a host that records its calls. The host goes in before the harness starts,
// so calls made during the start are recorded too. On the way out the game is destroyed while the
// host is still installed, and only then is the process-wide instance cleared for the next test;
// `host` must not be used after that.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        host = &RecordingHost::install();
        GameHarness::Options o;
        o.startScene = "level_2";
        game = std::make_unique<GameHarness>(o);
    }
    void TearDown() override {
        game.reset();
        ck::HostActivity::setInstance(nullptr);
    }

    // A copy of the list as it stands now: ask again after a call to see what the call added.
    std::vector<nlohmann::json> hostEvents() const { return game->events("host"); }

    RecordingHost* host = nullptr;
    std::unique_ptr<GameHarness> game;
};

// Counting the events before and after shows that an operation makes exactly one host call, and
// the last event then tells which. The fixture registers no isConnected, so a call is recorded
// even where the host has nothing to answer with.
TEST_F(Bridge, EachOperationCallsItsHostMethod) {
    struct Case {
        std::function<void()> call;
        const char* method;
        const char* signature;
        const char* arg;
    };
    CommanBridge* bridge = CommanBridge::getInstance();
    const Case cases[] = {
        {[&] { bridge->showExitDialog(); }, "showExitPop", "()V", ""},
        {[&] { bridge->showLoadingBar(); }, "showLoadingBar", "()V", ""},
        {[&] { bridge->openShareSheet("/data/Saved_Image.png"); }, "sharePhoto",
         "(Ljava/lang/String;)V", "/data/Saved_Image.png"},
        {[&] { bridge->isInternetConnected(); }, "isConnected", "()Z", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        size_t before = hostEvents().size();
        c.call();
        auto events = hostEvents();
        ASSERT_EQ(events.size(), before + 1);
        // A field missing from the event reads as the default text, so the comparison fails with a
        // message instead of an exception ending the test.
        EXPECT_EQ(events.back().value("method", ""), c.method);
        EXPECT_EQ(events.back().value("signature", ""), c.signature);
        EXPECT_EQ(events.back().value("arg", ""), c.arg);
    }
}

// Walks one answer through its states: no method, a method that says no, the same method saying
// yes, and a method of the same name with another signature. Adding a method again under the same
// name and signature replaces its answer.
TEST_F(Bridge, ConnectedOnlyWhenTheHostHasTheMethodAndSaysSo) {
    CommanBridge* bridge = CommanBridge::getInstance();
    EXPECT_FALSE(bridge->isInternetConnected()) << "no method: offline";
    host->addMethod("isConnected", "()Z", false);
    EXPECT_FALSE(bridge->isInternetConnected());
    host->addMethod("isConnected", "()Z", true);
    EXPECT_TRUE(bridge->isInternetConnected());
    host->removeMethod("isConnected", "()Z");
    host->addMethod("isConnected", "()V", true);
    EXPECT_FALSE(bridge->isInternetConnected()) << "another signature is another method";
}

// The capture is made before the call, since it has to be in place when the line is logged.
TEST_F(Bridge, ANullSharePathIsLoggedAndNotSent) {
    LogCapture log;
    CommanBridge::getInstance()->openShareSheet(nullptr);
    EXPECT_EQ(host->callCount("sharePhoto"), 0);
    EXPECT_TRUE(log.has("BRIDGE: openShareSheet: no picture path"));
}

// The host's volume callbacks, as the host sends them: each runs at the next frame.
struct VolumeCase {
    const char* name;
    bool musicOn, soundOn;
    // music0 and effects0 are the volumes before the first callback; music and effects are those
    // expected after the last.
    float music0, effects0;
    std::vector<void (*)()> callbacks;
    float music, effects;
};

class HostVolume : public Bridge, public ::testing::WithParamInterface<VolumeCase> {};

// The switches and volumes are set after the fixture has started the scene, so nothing in that
// start can overwrite them.
TEST_P(HostVolume, EndsAtTheExpectedVolumes) {
    const VolumeCase& c = GetParam();
    isMusicOn = c.musicOn;
    isSoundOn = c.soundOn;
    ck::audio().setBackgroundMusicVolume(c.music0);
    ck::audio().setEffectsVolume(c.effects0);
    // A frame after each callback, not one at the end, lets volumeOn find the volumes volumeOff
    // left behind.
    for (auto callback : c.callbacks) {
        callback();
        game->step();
    }
    EXPECT_FLOAT_EQ(ck::audio().backgroundMusicVolume(), c.music);
    EXPECT_FLOAT_EQ(ck::audio().effectsVolume(), c.effects);
}

// OffThenOnWithMusic, traced: 0.3 and 1 go to 0 and 0 at the first frame and back to 0.3 and 1 at
// the second. The names become test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostVolume,
    ::testing::Values(
        // Music off: volumeOn leaves the silence of volumeOff, sound effects enabled or not.
        VolumeCase{"MusicOffStaysSilent",
                   false,
                   true,
                   0.0f,
                   1.0f,
                   {NativeCallbacks::volumeOff, NativeCallbacks::volumeOn},
                   0.0f,
                   0.0f},
        VolumeCase{"MusicOffLeavesVolumesAlone",
                   false,
                   true,
                   0.0f,
                   1.0f,
                   {NativeCallbacks::volumeOn},
                   0.0f,
                   1.0f},
        // The effects follow the music switch, not the sound switch.
        VolumeCase{"MusicOnSoundOffRestoresEffects",
                   true,
                   false,
                   0.3f,
                   0.0f,
                   {NativeCallbacks::volumeOn},
                   0.3f,
                   1.0f},
        VolumeCase{"OffTwiceStaysOff",
                   true,
                   true,
                   0.3f,
                   1.0f,
                   {NativeCallbacks::volumeOff, NativeCallbacks::volumeOff},
                   0.0f,
                   0.0f},
        VolumeCase{"OffThenOnWithMusic",
                   true,
                   true,
                   0.3f,
                   1.0f,
                   {NativeCallbacks::volumeOff, NativeCallbacks::volumeOn},
                   0.3f,
                   1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The starting values are the opposite of what the callbacks leave, so a callback that acted at
// once would show before the step. One frame is enough to run both.
TEST_F(Bridge, CallbacksWaitForTheNextFrame) {
    isMusicOn = true;
    ck::audio().setEffectsVolume(1.0f);
    isShareRunning = true;
    NativeCallbacks::volumeOff();
    NativeCallbacks::saveShareCallback();
    EXPECT_FLOAT_EQ(ck::audio().effectsVolume(), 1.0f);
    EXPECT_TRUE(isShareRunning);
    game->step();
    EXPECT_FLOAT_EQ(ck::audio().effectsVolume(), 0.0f);
    EXPECT_FALSE(isShareRunning);
}

TEST_F(Bridge, BannerHeightSqueezesTheViewAndBadHeightsAreIgnored) {
    ck::SettingsStore& store = ck::SettingsStore::instance();
    ASSERT_FLOAT_EQ(CurscreenSize.height, 640.0f);
    // A banner 64 high leaves 576 of the 640 points: 576 / 640 = 0.9.
    NativeCallbacks::resetviewscale(64);
    EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 1.0f);
    game->step();
    EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 0.9f);
    // The ratio is stored on the next frame, but the scene itself only has to have reached it
    // after 1.1 s.
    game->advance(1.1);
    EXPECT_NEAR(game->scene()->getScaleY(), 0.9f, 1e-4);

    LogCapture log;
    // A height must be at least zero and under the screen's 640: 640 would leave no view and 1000
    // a negative one. NaN is in the list because it compares false with every number and slips
    // through a plain range check. The ratio staying at 0.9 shows that a bad height keeps the last
    // good one.
    for (float bad : {-1.0f, 640.0f, 1000.0f, std::nanf(""), INFINITY}) {
        NativeCallbacks::resetviewscale(bad);
        game->step();
        EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 0.9f) << bad;
    }
    EXPECT_TRUE(log.has("HOST: resetviewscale: banner height -1 for a screen 640 high ignored"));

    NativeCallbacks::resetviewscale1();
    game->step();
    EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 1.0f);
}

/// The ad layer's lists are process-wide: a test that changes them puts them back.
struct KeepAdSequences {
    std::vector<std::string> banner = bannerAdSequence, reward = rewardAdSequence;
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early.
    ~KeepAdSequences() {
        bannerAdSequence = banner;
        rewardAdSequence = reward;
    }
};

TEST_F(Bridge, RewardCallbacksReachTheAdLayer) {
    KeepAdSequences keep;
    AdNetwork* ads = AdNetwork::getInstance();
    // Cleared first, so that the 1 below can only come from the success callback.
    ads->rewardAdResult = 0;
    NativeCallbacks::rewardAdSuccessCallback();
    game->step();
    EXPECT_EQ(ads->rewardAdResult, 1);

    // With no network left in the list a failure has nothing to move on to, so it ends in result 2
    // and the message box.
    rewardAdSequence.clear();
    NativeCallbacks::rewardAdFailedCallback();
    game->step();
    EXPECT_EQ(ads->rewardAdResult, 2);
    ASSERT_FALSE(game->events("messagebox").empty());
    EXPECT_EQ(game->events("messagebox").back().value("title", ""), "No Ads To Display");
}

TEST_F(Bridge, AHostBannerFailureMovesTheBannerChainOn) {
    KeepAdSequences keep;
    AdNetwork* ads = AdNetwork::getInstance();
    // Index 0 is STARTAPP, so the failure has to lead to APPLOVIN at index 1. Both load methods
    // are registered on the host for the chain to call.
    bannerAdSequence = {"STARTAPP", "APPLOVIN"};
    host->addMethod("startAppBannerLoad", "()V");
    host->addMethod("appLovinBannerLoad", "()V");
    ads->bannerAdIndex = 0;
    ads->showBannerAdWithSequence();
    EXPECT_EQ(host->callCount("startAppBannerLoad"), 1);
    NativeCallbacks::failedToLoadBanner();
    EXPECT_EQ(host->callCount("appLovinBannerLoad"), 0) << "not before the next frame";
    game->step();
    EXPECT_EQ(host->callCount("appLovinBannerLoad"), 1);
}

// Holds for whatever settings the build has: the warning must be logged when a length differs from
// the expected 86 or 9, and must be absent when it matches.
TEST(NativeInit, InitCallbacksAnswerTheBuildSettingsAndSayWhenTheyLookWrong) {
    LogCapture log;
    EXPECT_EQ(NativeCallbacks::initScaleVal(), ck::build::kAppLovinSdkKey);
    EXPECT_EQ(NativeCallbacks::initStartApp(), ck::build::kStartAppAppId);
    bool keyOk = std::strlen(ck::build::kAppLovinSdkKey) == 86;
    bool idOk = std::strlen(ck::build::kStartAppAppId) == 9;
    EXPECT_EQ(log.has("the AppLovin SDK key build setting is"), !keyOk);
    EXPECT_EQ(log.has("the StartApp application id build setting is"), !idOk);
}

// The share flow: the settings panel starts it, the host's callback ends it.
class ShareFlow : public ::testing::Test {
protected:
    void SetUp() override {
        host = &RecordingHost::install();
        GameHarness::Options o;
        o.startScene = "level_1";
        // Today's flow as --no-parental-gate keeps it (parental_gate_test plays the gate).
        o.launch["no-parental-gate"] = "1";
        game = std::make_unique<GameHarness>(o);
        // The level's own interstitial request stays quiet: only the share talks to the host.
        AdNetwork::getInstance()->lastInterstitialTime = std::time(nullptr) + 3600;
        game->step();
        panel = game->findAs<SettingPanel>("settingsPanel");
        ASSERT_NE(panel, nullptr);
        tapPanelButton(0); // open the fan
        // Gives the fan time to open before a test taps one of its buttons.
        game->advance(0.55);
    }
    void TearDown() override {
        game.reset();
        ck::HostActivity::setInstance(nullptr);
    }

    // The buttons are placed relative to the panel, so its position is added. That is the screen
    // point only while the panel's parent is neither moved nor scaled; bridgetest::onScreen
    // converts through the parents instead.
    void tapPanelButton(int k) {
        ck::Vec2 p = panel->buttons[k]->getPosition() + panel->getPosition();
        game->tap(p.x, p.y);
        game->step();
    }

    void share() {
        tapPanelButton(3);
        game->advance(0.35); // the capture's frame, and the panel's 0.3 s pause
    }

    RecordingHost* host = nullptr;
    std::unique_ptr<GameHarness> game;
    // Belongs to the scene, so it is dead once the game is reset.
    SettingPanel* panel = nullptr;
};

// isShareRunning is the lock: the first share sets it, the second share is dropped while it is
// set, and the host's callback clears it on the next frame. The counts therefore go 1, 1, 2.
TEST_F(ShareFlow, TheHostsShareDoneLetsTheNextShareThrough) {
    share();
    ASSERT_EQ(host->callCount("showLoadingBar"), 1);
    ASSERT_EQ(host->callCount("sharePhoto"), 1);
    auto calls = host->calls();
    // The two ASSERTs above guarantee at least two calls, so size() - 2 cannot wrap around.
    EXPECT_EQ(calls[calls.size() - 2].method, "showLoadingBar");
    EXPECT_EQ(calls.back().method, "sharePhoto");
    // The picture has to be on disk by the time the host is given its path.
    EXPECT_TRUE(std::filesystem::exists(calls.back().arg)) << calls.back().arg;
    EXPECT_TRUE(isShareRunning);

    share();
    EXPECT_EQ(host->callCount("sharePhoto"), 1) << "the host has not finished the first";

    NativeCallbacks::saveShareCallback();
    game->step();
    EXPECT_FALSE(isShareRunning);
    share();
    EXPECT_EQ(host->callCount("showLoadingBar"), 2);
    EXPECT_EQ(host->callCount("sharePhoto"), 2);
}

} // namespace
