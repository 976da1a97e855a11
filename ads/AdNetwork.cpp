/*
 * Picks a network for each interstitial, banner and rewarded video by walking a configured list of
 * names until one takes the request. Each list has an index that moves on before the network is
 * tried, so a network with nothing to show just calls the chain again. Interstitials and rewarded
 * videos learn at once whether a network can show; a banner's answer comes later, through a
 * listener or the host. Rewarded outcomes land in rewardAdResult, 1 for earned and 2 for failed.
 * AdMob and Unity answers reach this object only after loadAdKit has registered it as listener.
 */
#include "ads/AdNetwork.h"

#include "ads/AdConfigStore.h"
#include "ads/AdLog.h"
#include "ads/DemoAdKit.h"
#include "app/GameState.h"
#include "bridge/CommanBridge.h"
#include "bridge/HostActivity.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Trace.h"
#include "engine/platform/WallClock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace ck;
using adlog::adEvent;
using adlog::kTag;
using adlog::printable;

// Carries an AdMob reward from the reward callback to the close of the video, where rewardedClosed
// reads and clears it.
bool IS_Admob_Reward_Check = false;

namespace {

// Made by getInstance and deleted by destroyInstance; a plain pointer, so other holders must not
// keep it past that.
AdNetwork* g_instance = nullptr;
// The demo kit this layer put in for `--demo-ads`, taken out again when the layer ends.
AdKit* g_demoKit = nullptr;
// Bumped when the singleton ends, so a reply sent for an earlier one is dropped.
uint64_t g_generation = 0;

} // namespace

// --- Creation --------------------------------------------------------------------------------

AdNetwork* AdNetwork::existing() {
    return g_instance;
}

uint64_t AdNetwork::generation() {
    return g_generation;
}

AdNetwork* AdNetwork::getInstance() {
    if (!g_instance) {
        // Registered first: a getInstance during initialisation gets the same object.
        g_instance = new AdNetwork();
        g_instance->init();
    }
    return g_instance;
}

// Works without a live instance too: the configuration is still emptied and the generation still
// moves on, so calling it twice is harmless.
void AdNetwork::destroyInstance() {
    if (g_instance) {
        // The kit must not call back into an object that is gone.
        AdKit& kit = AdKit::instance();
        // Each listener slot is cleared only while it still points at this object, so a listener
        // set by someone else stays in place.
        if (kit.adMobListener() == g_instance) kit.setAdMobListener(nullptr);
        if (kit.unityAdsListener() == g_instance) kit.setUnityAdsListener(nullptr);
        delete g_instance;
        g_instance = nullptr;
    }
    // The pointers are compared because another kit may have been installed since; only the demo
    // kit is taken out.
    if (g_demoKit && AdKit::installed() && &AdKit::instance() == g_demoKit)
        AdKit::setInstance(nullptr);
    g_demoKit = nullptr;
    ++g_generation;
    resetAdConfig();
    IS_Admob_Reward_Check = false;
}

bool AdNetwork::init() {
    Layer::init();
    // "demo-ads" asks for the desktop's test ads; a kit someone installed (a test's) stays.
    if (LaunchOptions::instance().has("demo-ads") && !AdKit::installed()) {
        auto kit = std::make_unique<DemoAdKit>();
        // Taken before the move, which leaves the local pointer empty. The kit holder owns the
        // object; this copy serves only for the comparison in destroyInstance.
        g_demoKit = kit.get();
        AdKit::setInstance(std::move(kit));
        logMessage(LogLevel::Info, kTag, "demo ads: test ads from the built-in demo kit");
    }
    // Starting at 7, the counter reaches 10 on the third slot that passes the time check (8, 9,
    // 10), so the first review prompt comes early. After a prompt it restarts at 1 and needs nine
    // more.
    reviewTurnCounter = 7;
    interstitialAdIndex = 0;
    bannerAdIndex = 0;
    loadAdConfig();
    // The start time below is worked out after both configuration calls, so it uses the spacing
    // they leave in AD_SHOW_COUNTER.
    getAdValues();
    // The first interstitial request may show at once.
    lastInterstitialTime = wallClockSeconds() - AD_SHOW_COUNTER;
    return true;
}

// --- Ad kit ----------------------------------------------------------------------------------

void AdNetwork::initAdKit() {
    AdKit& kit = AdKit::instance();
    adEvent("init", "ADMOB");
    kit.initAdMob();
    adEvent("init", "UNITY");
    kit.initUnityAds();
}

void AdNetwork::loadAdKit() {
    AdKit& kit = AdKit::instance();
    // Both listeners are in place before the first cache call, because a kit may answer from
    // inside that call and the answer would otherwise be lost.
    kit.setAdMobListener(this);
    kit.setUnityAdsListener(this);
    adEvent("cache", "ADMOB", "gameover");
    kit.cacheAdMob("gameover");
    adEvent("cache", "ADMOB", "rewarded");
    kit.cacheAdMob("rewarded");
    showBannerAds();
}

// --- Interstitials ---------------------------------------------------------------------------

void AdNetwork::showInterstitial() {
    adEvent("showFullAd");
    // Kept in a field because the answer comes from whichever network in the chain shows; that one
    // copies it to lastInterstitialTime. If none shows, the old time stands and the next request
    // may try again without a wait.
    interstitialCallTime = wallClockSeconds();
    if (interstitialCallTime - lastInterstitialTime < AD_SHOW_COUNTER) {
        logf(LogLevel::Debug, kTag, "interstitial held back: %lld s since the last, %d needed",
             static_cast<long long>(interstitialCallTime - lastInterstitialTime), AD_SHOW_COUNTER);
        return;
    }
    // Every slot that may show counts towards the review prompt's turn.
    reviewTurnCounter = std::min(10, reviewTurnCounter + 1);
    if (reviewTurnCounter == 10 && SettingsStore::instance().getInt("isReviewCancle") == 0) {
        // The slot is used even when the prompt cannot show (offline).
        lastInterstitialTime = interstitialCallTime;
        reviewTurnCounter = 1;
        adEvent("review");
        CommanBridge::getInstance()->showReviewPopUp();
        return;
    }
    interstitialAdIndex = 0;
    showInterstitialWithSequence();
}

// One step of the chain; showInterstitial rewinds the index first. With {"UNITY", "ADMOB"} and
// Unity not ready, the index goes 0 to 1, Unity calls back here, and AdMob is tried with the index
// at 2. An empty or used-up list ends the chain silently.
void AdNetwork::showInterstitialWithSequence() {
    if (interstitialAdIndex >= interstitialAdSequence.size()) return;
    // The index moves before the call, or a network that is unavailable would be tried again
    // without end. It also makes the logged entry number count from 1.
    const std::string name = interstitialAdSequence[interstitialAdIndex++];
    if (name == "ADMOB")
        showAdMobInterstitial();
    else if (name == "APPLOVIN")
        showAppLovinInterstitial();
    else if (name == "STARTAPP")
        showStartAppInterstitial();
    else if (name == "UNITY")
        showUnityInterstitial();
    else
        logf(LogLevel::Warning, kTag,
             "interstitial entry %llu \"%s\" is no ad network: nothing shown",
             static_cast<unsigned long long>(interstitialAdIndex), printable(name).c_str());
}

void AdNetwork::showAdMobInterstitial() {
    AdKit& kit = AdKit::instance();
    if (kit.isAdMobAvailable("gameover")) {
        lastInterstitialTime = interstitialCallTime;
        adEvent("show", "ADMOB", "gameover");
        kit.showAdMob("gameover");
        return;
    }
    adEvent("unavailable", "ADMOB", "gameover");
    showInterstitialWithSequence();
}

void AdNetwork::showUnityInterstitial() {
    AdKit& kit = AdKit::instance();
    if (kit.isUnityAdsReady("video")) {
        lastInterstitialTime = interstitialCallTime;
        adEvent("show", "UNITY", "video");
        kit.showUnityAds("video");
        return;
    }
    adEvent("unavailable", "UNITY", "video");
    showInterstitialWithSequence();
}

void AdNetwork::showStartAppInterstitial() {
    // True means the host is showing one.
    if (HostActivity::instance().callBool("showStartAppFullAd")) {
        lastInterstitialTime = interstitialCallTime;
        adEvent("show", "STARTAPP");
        return;
    }
    adEvent("unavailable", "STARTAPP");
    showInterstitialWithSequence();
}

void AdNetwork::showAppLovinInterstitial() {
    if (HostActivity::instance().callBool("showApplovinFullAd")) {
        lastInterstitialTime = interstitialCallTime;
        adEvent("show", "APPLOVIN");
        return;
    }
    adEvent("unavailable", "APPLOVIN");
    showInterstitialWithSequence();
}

// --- Banners ---------------------------------------------------------------------------------

void AdNetwork::showBannerAds() {
    bannerAdIndex = 0;
    showBannerAdWithSequence();
}

// Tries one banner network and returns. An AdMob failure resumes the chain from the listener.
// "UNITY" is not accepted here, though the other two lists take it.
void AdNetwork::showBannerAdWithSequence() {
    if (bannerAdIndex >= bannerAdSequence.size()) return;
    const std::string name = bannerAdSequence[bannerAdIndex++];
    if (name == "ADMOB")
        showAdMobBannerAd();
    else if (name == "APPLOVIN")
        showAppLovinBannerAd();
    else if (name == "STARTAPP")
        showStartAppBannerAd();
    else
        logf(LogLevel::Warning, kTag, "banner entry %llu \"%s\" is no banner network: no banner",
             static_cast<unsigned long long>(bannerAdIndex), printable(name).c_str());
}

void AdNetwork::showAdMobBannerAd() {
    // Set before the cache call, so that a kit which answers within the call finds the request
    // open.
    isAdmobBannerRequested = true;
    adEvent("cache", "ADMOB", "home");
    AdKit::instance().cacheAdMob("home");
}

namespace {
/// A host banner answers later (failedToLoadBanner, resetviewscale). A host without the
/// method can never answer: the chain goes on at once instead of waiting for the rest of
/// the process.
void hostBanner(AdNetwork* ads, const char* method, const char* network) {
    HostActivity& host = HostActivity::instance();
    if (!host.hasMethod(method, "()V")) {
        logf(LogLevel::Info, kTag, "the host has no %s: trying the next banner network", method);
        adEvent("unavailable", network, "banner");
        ads->showBannerAdWithSequence();
        return;
    }
    adEvent("load", network, "banner");
    host.callVoid(method);
}
} // namespace

void AdNetwork::showAppLovinBannerAd() {
    hostBanner(this, "appLovinBannerLoad", "APPLOVIN");
}
void AdNetwork::showStartAppBannerAd() {
    hostBanner(this, "startAppBannerLoad", "STARTAPP");
}

void AdNetwork::adViewDidReceiveAd(const std::string& name) {
    // Only the answer to an open request counts. Later loads of the same banner, once the flag is
    // down, neither show it again nor rescale the scene.
    if (name != "home" || !isAdmobBannerRequested) return;
    AdKit& kit = AdKit::instance();
    adEvent("show", "ADMOB", "home");
    kit.showAdMob("home");
    // A 64 pixel banner on a window 640 high gives 1 - 64/640 = 0.9. A window without height gives
    // NaN, which setViewScaleRatio refuses, leaving the scale as it was.
    setViewScaleRatio(bannerViewScale(float(kit.adMobBannerHeightInPixels(""))), 1);
    isAdmobBannerRequested = false;
}

void AdNetwork::adViewDidFailToReceiveAdWithError(const std::string& name,
                                                  const std::string& error) {
    if (name != "home" || !isAdmobBannerRequested) return;
    logf(LogLevel::Info, kTag, "AdMob banner failed: %s", printable(error).c_str());
    // Cleared before the chain goes on: if "ADMOB" is listed again, the next step sets the flag
    // for its new request, and clearing it afterwards would make that answer be ignored.
    isAdmobBannerRequested = false;
    showBannerAdWithSequence();
}

// --- Rewarded videos -------------------------------------------------------------------------

void AdNetwork::showRewardAdWithSequence() {
    if (rewardAdIndex >= rewardAdSequence.size()) {
        rewardAdFailed();
        return;
    }
    const std::string name = rewardAdSequence[rewardAdIndex++];
    if (name == "ADMOB")
        showAdMobRewardAd();
    else if (name == "APPLOVIN")
        showAppLovinRewardAd();
    else if (name == "STARTAPP")
        showStartAppRewardAd();
    else if (name == "UNITY")
        showUnityRewardAd();
    else
        logf(LogLevel::Warning, kTag, "rewarded entry %llu \"%s\" is no ad network: nothing shown",
             static_cast<unsigned long long>(rewardAdIndex), printable(name).c_str());
}

void AdNetwork::showAdMobRewardAd() {
    AdKit& kit = AdKit::instance();
    if (kit.isAdMobAvailable("rewarded")) {
        // A reward reported for an earlier video does not count for this one.
        IS_Admob_Reward_Check = false;
        // Both flags are set before the video is shown, because the reward and the close may be
        // reported from inside the show call.
        isAdmobRewardShowing = true;
        adEvent("show", "ADMOB", "rewarded");
        kit.showAdMob("rewarded");
        return;
    }
    adEvent("unavailable", "ADMOB", "rewarded");
    // Asks for a video for a later request; this one does not wait for it and moves to the next
    // network.
    kit.cacheAdMob("rewarded");
    showRewardAdWithSequence();
}

void AdNetwork::showUnityRewardAd() {
    AdKit& kit = AdKit::instance();
    if (kit.isUnityAdsReady("rewardedVideo")) {
        adEvent("show", "UNITY", "rewardedVideo");
        kit.showUnityAds("rewardedVideo");
        return;
    }
    adEvent("unavailable", "UNITY", "rewardedVideo");
    showRewardAdWithSequence();
}

void AdNetwork::showStartAppRewardAd() {
    // True ends the chain here; the outcome is not known yet, so rewardAdResult is left alone.
    if (HostActivity::instance().callBool("showStartAppRewardAd")) {
        adEvent("show", "STARTAPP", "rewarded");
        return;
    }
    adEvent("unavailable", "STARTAPP", "rewarded");
    showRewardAdWithSequence();
}

void AdNetwork::showAppLovinRewardAd() {
    if (HostActivity::instance().callBool("showApplovinRewardAd")) {
        adEvent("show", "APPLOVIN", "rewarded");
        return;
    }
    adEvent("unavailable", "APPLOVIN", "rewarded");
    showRewardAdWithSequence();
}

void AdNetwork::rewardAdSuccess() {
    adEvent("rewardEarned");
    rewardAdResult = 1;
}

// Reached when no network could show a video. A video that was shown but closed without a reward
// gets result 2 in rewardedClosed instead, without this message.
void AdNetwork::rewardAdFailed() {
    adEvent("rewardFailed");
    Platform::instance().messageBox("No Ads To Display", "Please Try After Sometime");
    rewardAdResult = 2;
}

// --- AdMob listener --------------------------------------------------------------------------

void AdNetwork::reward(const std::string&, const std::string&, double) {
    IS_Admob_Reward_Check = true;
    rewardAdSuccess();
    AdKit::instance().cacheAdMob("rewarded");
}

namespace {
/// The close of an AdMob rewarded video. The kit reports it twice (will, then did dismiss):
/// the first decides the outcome; the second would turn an earned reward into a failure.
void rewardedClosed(AdNetwork* ads, const std::string& name) {
    if (name != "rewarded") return;
    if (ads->isAdmobRewardShowing) {
        ads->isAdmobRewardShowing = false;
        if (IS_Admob_Reward_Check) {
            // Used up here, so one reward decides one close.
            IS_Admob_Reward_Check = false;
            ads->rewardAdResult = 1;
        } else {
            ads->rewardAdResult = 2;
        }
    }
    // Runs on both close reports, so the next video is requested even when the outcome was already
    // decided.
    AdKit::instance().cacheAdMob("rewarded");
}
} // namespace

void AdNetwork::adViewWillDismissScreen(const std::string& name) {
    rewardedClosed(this, name);
}
void AdNetwork::adViewDidDismissScreen(const std::string& name) {
    rewardedClosed(this, name);
}
void AdNetwork::adViewWillPresentScreen(const std::string&) {}
void AdNetwork::adViewWillLeaveApplication(const std::string&) {}

// --- Unity Ads listener ----------------------------------------------------------------------

void AdNetwork::unityAdsDidFinish(const std::string& placement, UnityAdsFinishState) {
    // The placement check keeps a finished "video" interstitial from counting as an earned reward.
    if (placement == "rewardedVideo") rewardAdSuccess();
}

void AdNetwork::unityAdsDidError(UnityAdsError error, const std::string& message) {
    // Errors move no chain; they are only worth a line for whoever reads the log.
    logf(LogLevel::Info, kTag, "Unity Ads error %d: %s", int(error), printable(message).c_str());
}

void AdNetwork::unityAdsDidClick(const std::string&) {}
void AdNetwork::unityAdsPlacementStateChanged(const std::string&, UnityAdsPlacementState,
                                              UnityAdsPlacementState) {}
// Readiness is asked for with isUnityAdsReady at the moment of showing, so this notice changes
// nothing.
void AdNetwork::unityAdsReady(const std::string&) {}
void AdNetwork::unityAdsDidStart(const std::string&) {}
