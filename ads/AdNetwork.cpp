#include "ads/AdNetwork.h"

#include "ads/AdConfigReply.h"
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

int AD_SHOW_COUNTER = 30;
std::vector<std::string> bannerAdSequence;
std::vector<std::string> intertialAdSequence;
std::vector<std::string> rewardAdSequence;
bool IS_Admob_Reward_Check = false;

namespace {

constexpr const char* kTag = "ADS";
constexpr const char* kPath = "/advertisement/ads/list";
constexpr int kDefaultShowCounter = 30;

AdNetwork* g_instance = nullptr;
// The demo kit this layer put in for `--demo-ads`, taken out again when the layer ends.
AdKit* g_demoKit = nullptr;
// Bumped when the singleton ends, so a reply sent for an earlier one is dropped.
uint64_t g_generation = 0;

void adEvent(const char* call, const std::string& network = {}, const std::string& placement = {}) {
    Trace::instance().event("ad", {{"call", call}, {"network", network}, {"placement", placement}});
}

void storeInt(const std::string& key, int v) {
    SettingsStore& s = SettingsStore::instance();
    s.setInt(key, v);
    s.flush();
}

void storeString(const std::string& key, const std::string& v) {
    SettingsStore& s = SettingsStore::instance();
    s.setString(key, v);
    s.flush();
}

std::string entryKey(const char* list, size_t number) {
    return std::string(list) + "_" + std::to_string(number);
}

/// Network names come from outside: control characters are escaped so a name cannot forge
/// log lines.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

/// Rebuilds one list from the store, or seeds the store with its defaults.
void loadList(const char* name, std::vector<std::string>& list,
              const std::vector<std::string>& defaults) {
    SettingsStore& s = SettingsStore::instance();
    const std::string counterKey = std::string(name) + "_counter";
    if (s.getInt(counterKey) < 1) {
        list.insert(list.end(), defaults.begin(), defaults.end());
        storeInt(counterKey, int(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            storeString(entryKey(name, i + 1), list[i]);
        return;
    }
    const int limit = int(kMaxAdSequenceEntries);
    if (s.getInt(counterKey) > limit)
        logf(LogLevel::Warning, kTag,
             "[%s] stored counter %d is beyond any configuration: reading the first %d entries",
             counterKey.c_str(), s.getInt(counterKey), limit);
    for (int i = 1; i <= s.getInt(counterKey) && i <= limit; ++i)
        list.push_back(s.getString(entryKey(name, size_t(i))));
}

void storeList(const char* name, const std::vector<std::string>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        storeString(entryKey(name, i + 1), list[i]);
}

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

/// Plain HTTP carries the configuration in the clear: only to a server on this machine.
bool isLoopbackAuthority(std::string authority) {
    for (char& c : authority)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        std::string h = host;
        if (authority == h) return true;
        if (authority.size() > h.size() + 1 && authority.compare(0, h.size(), h) == 0 &&
            authority[h.size()] == ':' &&
            std::all_of(authority.begin() + long(h.size()) + 1, authority.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

/// A URL fit for the log: a user name and password in it are replaced by "***".
std::string forLog(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    std::string out = url;
    if (at != std::string::npos && at >= start && (end == std::string::npos || at < end))
        out = url.substr(0, start) + "***" + url.substr(at);
    return printable(out);
}

bool allowedConfigUrl(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    if (startsWithNoCase(url, "https://")) return url.size() > 8 && url[8] != '/';
    if (!startsWithNoCase(url, "http://")) return false;
    std::string rest = url.substr(7);
    return isLoopbackAuthority(rest.substr(0, rest.find_first_of("/?#")));
}

} // namespace

// --- Creation --------------------------------------------------------------------------------

AdNetwork* AdNetwork::getInstance() {
    if (!g_instance) {
        // Registered first: a getInstance during initialisation gets the same object.
        g_instance = new AdNetwork();
        g_instance->init();
    }
    return g_instance;
}

void AdNetwork::destroyInstance() {
    if (g_instance) {
        // The kit must not call back into an object that is gone.
        AdKit& kit = AdKit::instance();
        if (kit.adMobListener() == g_instance) kit.setAdMobListener(nullptr);
        if (kit.unityAdsListener() == g_instance) kit.setUnityAdsListener(nullptr);
        delete g_instance;
        g_instance = nullptr;
    }
    if (g_demoKit && AdKit::installed() && &AdKit::instance() == g_demoKit)
        AdKit::setInstance(nullptr);
    g_demoKit = nullptr;
    ++g_generation;
    AD_SHOW_COUNTER = kDefaultShowCounter;
    bannerAdSequence.clear();
    intertialAdSequence.clear();
    rewardAdSequence.clear();
    IS_Admob_Reward_Check = false;
}

bool AdNetwork::init() {
    Layer::init();
    // "demo-ads" asks for the desktop's test ads; a kit someone installed (a test's) stays.
    if (LaunchOptions::instance().has("demo-ads") && !AdKit::installed()) {
        auto kit = std::make_unique<DemoAdKit>();
        g_demoKit = kit.get();
        AdKit::setInstance(std::move(kit));
        logMessage(LogLevel::Info, kTag, "demo ads: test ads from the built-in demo kit");
    }
    reviewTurnCounter = 7;
    intertialAdIndex = 0;
    bannerAdIndex = 0;
    loadAdValuesFromStore();
    getAdValues();
    // The first interstitial request may show at once.
    lastFullAdTime = wallClockSeconds() - AD_SHOW_COUNTER;
    return true;
}

// --- Configuration ---------------------------------------------------------------------------

void AdNetwork::loadAdValuesFromStore() {
    SettingsStore& s = SettingsStore::instance();
    if (s.getInt("AD_SHOW_COUNTER") < 1) {
        AD_SHOW_COUNTER = kDefaultShowCounter;
        storeInt("AD_SHOW_COUNTER", AD_SHOW_COUNTER);
    } else {
        AD_SHOW_COUNTER = s.getInt("AD_SHOW_COUNTER");
    }
    loadList("bannerAdSequence", bannerAdSequence, {"APPLOVIN", "ADMOB"});
    loadList("intertialAdSequence", intertialAdSequence, {"UNITY", "APPLOVIN", "ADMOB"});
    loadList("rewardAdSequence", rewardAdSequence, {"UNITY", "APPLOVIN", "ADMOB"});
}

std::string AdNetwork::adConfigUrl() {
    const std::string override = LaunchOptions::instance().get("ad-config-url");
    if (!override.empty()) {
        if (allowedConfigUrl(override)) return override;
        logf(LogLevel::Error, kTag,
             "[%s] ad-config-url refused: it must be https://..., or http:// to 127.0.0.1, "
             "localhost or [::1]",
             forLog(override).c_str());
        return {};
    }
    std::string host = build::kAdConfigHost;
    if (host.empty()) {
        // A development build has no service to ask; it plays on the stored configuration.
        logMessage(LogLevel::Debug, kTag,
                   "this build names no ad-configuration host: nothing asked");
        return {};
    }
    // The setting names a host; a scheme written with it is dropped, the request stays HTTPS.
    for (const char* scheme : {"https://", "http://"})
        if (startsWithNoCase(host, scheme)) host.erase(0, std::string(scheme).size());
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty() || !allowedConfigUrl("https://" + host)) {
        logf(LogLevel::Error, kTag, "[%s] the ad-configuration host of this build is not usable",
             printable(build::kAdConfigHost).c_str());
        return {};
    }
    return "https://" + host + kPath;
}

void AdNetwork::getAdValues() {
    logMessage(LogLevel::Debug, kTag, "Get Ad Values Call");
    m_requestUrl = adConfigUrl();
    if (m_requestUrl.empty()) {
        // Nothing can be asked: the same as a request that got no reply.
        onHttpRequestCompleted(nullptr, HttpResponse{});
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = m_requestUrl;
    request.body = std::string("platform=") + "android" + "&package_name=" + build::kPackageId;
    request.caFile = LaunchOptions::instance().get("ad-config-ca-file");
    const uint64_t generation = g_generation;
    HttpClient::instance().send(request, [generation](const HttpResponse& response) {
        if (generation != g_generation || !g_instance) {
            logMessage(LogLevel::Info, kTag,
                       "an ad configuration reply arrived after the ad layer ended: dropped");
            return;
        }
        g_instance->onHttpRequestCompleted(&HttpClient::instance(), response);
    });
}

void AdNetwork::logAdValues(bool withRewards) const {
    for (size_t i = 0; i < bannerAdSequence.size(); ++i)
        logf(LogLevel::Debug, kTag, "Banner Ad Sequence %d : %s", int(i),
             printable(bannerAdSequence[i]).c_str());
    for (size_t i = 0; i < intertialAdSequence.size(); ++i)
        logf(LogLevel::Debug, kTag, "Intertial Ad Sequence %d : %s", int(i),
             printable(intertialAdSequence[i]).c_str());
    if (withRewards)
        for (size_t i = 0; i < rewardAdSequence.size(); ++i)
            logf(LogLevel::Debug, kTag, "Reward Ad Sequence %d : %s", int(i),
                 printable(rewardAdSequence[i]).c_str());
    logf(LogLevel::Debug, kTag, "AdCounter : %d", AD_SHOW_COUNTER);
}

void AdNetwork::failedRequest() {
    std::fputs("Failed\n", stdout);
    std::fflush(stdout);
    logAdValues(false);
}

void AdNetwork::onHttpRequestCompleted(HttpClient*, const HttpResponse& response) {
    // Only the status decides; the client's own success flag is not consulted.
    if (response.status != 200) {
        if (m_requestUrl.empty())
            logMessage(LogLevel::Info, kTag,
                       "no ad-configuration host named: ad configuration not refreshed, "
                       "keeping what is stored");
        else
            logf(LogLevel::Info, kTag,
                 "[%s] ad configuration not refreshed (status %ld): keeping what is stored",
                 forLog(m_requestUrl).c_str(), response.status);
        failedRequest();
        return;
    }
    if (!response.body.empty()) {
        // The reply is text: a zero byte ends it. The whole of it is checked before any of it
        // is used, so a bad one changes nothing.
        const std::string text(response.body.c_str());
        std::string why;
        std::optional<AdConfigReply> reply = parseAdConfigReply(text, why);
        if (!reply) {
            logf(LogLevel::Warning, kTag, "[%s] ad configuration reply ignored: %s",
                 forLog(m_requestUrl).c_str(), clipForLog(printable(why)).c_str());
            failedRequest();
            return;
        }
        AD_SHOW_COUNTER = parseAdTimer(reply->adTimer);
        storeInt("AD_SHOW_COUNTER", AD_SHOW_COUNTER);
        if (reply->intertialAdSequence) intertialAdSequence = *reply->intertialAdSequence;
        storeInt("intertialAdSequence_counter", int(intertialAdSequence.size()));
        if (reply->bannerAdSequence) bannerAdSequence = *reply->bannerAdSequence;
        storeInt("bannerAdSequence_counter", int(bannerAdSequence.size()));
        if (reply->rewardedAdSequence) rewardAdSequence = *reply->rewardedAdSequence;
        storeInt("rewardAdSequence_counter", int(rewardAdSequence.size()));
        storeList("bannerAdSequence", bannerAdSequence);
        storeList("intertialAdSequence", intertialAdSequence);
        storeList("rewardAdSequence", rewardAdSequence);
    }
    std::fputs("Succeeded\n", stdout);
    std::fflush(stdout);
    logAdValues(true);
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
    kit.setAdMobListener(this);
    kit.setUnityAdsListener(this);
    adEvent("cache", "ADMOB", "gameover");
    kit.cacheAdMob("gameover");
    adEvent("cache", "ADMOB", "rewarded");
    kit.cacheAdMob("rewarded");
    showBannerAds();
}

// --- Interstitials ---------------------------------------------------------------------------

void AdNetwork::showFullAd() {
    adEvent("showFullAd");
    fullAdCallTime = wallClockSeconds();
    if (fullAdCallTime - lastFullAdTime < AD_SHOW_COUNTER) {
        logf(LogLevel::Debug, kTag, "interstitial held back: %lld s since the last, %d needed",
             static_cast<long long>(fullAdCallTime - lastFullAdTime), AD_SHOW_COUNTER);
        return;
    }
    // Every slot that may show counts towards the review prompt's turn.
    reviewTurnCounter = std::min(10, reviewTurnCounter + 1);
    if (reviewTurnCounter == 10 && SettingsStore::instance().getInt("isReviewCancle") == 0) {
        // The slot is used even when the prompt cannot show (offline).
        lastFullAdTime = fullAdCallTime;
        reviewTurnCounter = 1;
        adEvent("review");
        CommanBridge::getInstance()->showReviewPopUp();
        return;
    }
    intertialAdIndex = 0;
    showFullAdWithSequence();
}

void AdNetwork::showFullAdWithSequence() {
    if (intertialAdIndex >= intertialAdSequence.size()) return;
    const std::string name = intertialAdSequence[intertialAdIndex++];
    if (name == "ADMOB")
        showAdMobFullAd();
    else if (name == "APPLOVIN")
        showAppLovinFullAd();
    else if (name == "STARTAPP")
        showStartAppFullAd();
    else if (name == "UNITY")
        showUnityFullAd();
    else
        logf(LogLevel::Warning, kTag,
             "interstitial entry %llu \"%s\" is no ad network: nothing shown",
             static_cast<unsigned long long>(intertialAdIndex), printable(name).c_str());
}

void AdNetwork::showAdMobFullAd() {
    AdKit& kit = AdKit::instance();
    if (kit.isAdMobAvailable("gameover")) {
        lastFullAdTime = fullAdCallTime;
        adEvent("show", "ADMOB", "gameover");
        kit.showAdMob("gameover");
        return;
    }
    adEvent("unavailable", "ADMOB", "gameover");
    showFullAdWithSequence();
}

void AdNetwork::showUnityFullAd() {
    AdKit& kit = AdKit::instance();
    if (kit.isUnityAdsReady("video")) {
        lastFullAdTime = fullAdCallTime;
        adEvent("show", "UNITY", "video");
        kit.showUnityAds("video");
        return;
    }
    adEvent("unavailable", "UNITY", "video");
    showFullAdWithSequence();
}

void AdNetwork::showStartAppFullAd() {
    // True means the host is showing one.
    if (HostActivity::instance().callBool("showStartAppFullAd")) {
        lastFullAdTime = fullAdCallTime;
        adEvent("show", "STARTAPP");
        return;
    }
    adEvent("unavailable", "STARTAPP");
    showFullAdWithSequence();
}

void AdNetwork::showAppLovinFullAd() {
    if (HostActivity::instance().callBool("showApplovinFullAd")) {
        lastFullAdTime = fullAdCallTime;
        adEvent("show", "APPLOVIN");
        return;
    }
    adEvent("unavailable", "APPLOVIN");
    showFullAdWithSequence();
}

// --- Banners ---------------------------------------------------------------------------------

void AdNetwork::showBannerAds() {
    bannerAdIndex = 0;
    showBannerAdWithSequence();
}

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
    if (name != "home" || !isAdmobBannerRequested) return;
    AdKit& kit = AdKit::instance();
    adEvent("show", "ADMOB", "home");
    kit.showAdMob("home");
    setViewScaleRatio(bannerViewScale(float(kit.adMobBannerHeightInPixels(""))), 1);
    isAdmobBannerRequested = false;
}

void AdNetwork::adViewDidFailToReceiveAdWithError(const std::string& name,
                                                  const std::string& error) {
    if (name != "home" || !isAdmobBannerRequested) return;
    logf(LogLevel::Info, kTag, "AdMob banner failed: %s", printable(error).c_str());
    isAdmobBannerRequested = false;
    showBannerAdWithSequence();
}

// --- View scale ------------------------------------------------------------------------------

float AdNetwork::bannerViewScale(float pixels) {
    if (!(CurscreenSize.height > 0)) return std::nanf("");
    return 1.0f - pixels / CurscreenSize.height;
}

void AdNetwork::setViewScaleRatio(float ratio, int /*mode*/) {
    // A banner as high as the window (or a window of no height) would fold the game away.
    if (!(ratio > 0.0f && ratio <= 1.0f)) {
        logf(LogLevel::Warning, kTag,
             "view scale %g ignored: only (0, 1] leaves the game on screen", double(ratio));
        return;
    }
    SettingsStore& s = SettingsStore::instance();
    if (s.getFloat("AdScaleRatio") == ratio) return;
    s.setFloat("AdScaleRatio", ratio);
    s.flush();
    resetViewScale();
}

void AdNetwork::resetViewScale() {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    float ratio = SettingsStore::instance().getFloat("AdScaleRatio");
    if (!(ratio > 0.0f && ratio <= 1.0f)) ratio = 1.0f;
    scene->runAction(scaleTo(1.0, 1.0f, ratio));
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
        isAdmobRewardShowing = true;
        adEvent("show", "ADMOB", "rewarded");
        kit.showAdMob("rewarded");
        return;
    }
    adEvent("unavailable", "ADMOB", "rewarded");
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
            IS_Admob_Reward_Check = false;
            ads->rewardAdResult = 1;
        } else {
            ads->rewardAdResult = 2;
        }
    }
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
    if (placement == "rewardedVideo") rewardAdSuccess();
}

void AdNetwork::unityAdsDidError(UnityAdsError error, const std::string& message) {
    // Errors move no chain; they are only worth a line for whoever reads the log.
    logf(LogLevel::Info, kTag, "Unity Ads error %d: %s", int(error), printable(message).c_str());
}

void AdNetwork::unityAdsDidClick(const std::string&) {}
void AdNetwork::unityAdsPlacementStateChanged(const std::string&, UnityAdsPlacementState,
                                              UnityAdsPlacementState) {}
void AdNetwork::unityAdsReady(const std::string&) {}
void AdNetwork::unityAdsDidStart(const std::string&) {}
