#pragma once
#include "ads/AdKit.h"
#include "engine/core/Layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ck {
class HttpClient;
struct HttpResponse;
} // namespace ck

// The ad configuration (from the store, with built-in defaults, refreshed by the service:
// ads/AdConfigStore.h).
extern int AD_SHOW_COUNTER;
extern std::vector<std::string> bannerAdSequence;
extern std::vector<std::string> interstitialAdSequence;
extern std::vector<std::string> rewardAdSequence;
/// Set when AdMob reports a reward.
extern bool IS_Admob_Reward_Check;

/// The ad layer: configuration, banners, interstitials and rewarded videos over AdMob, Unity
/// Ads (through the ad kit) and StartApp, AppLovin (through the host activity).
/// Created on first use; lives until the process ends (or `destroyInstance`).
///
/// Everything runs on the main thread, listener calls included (the kit delivers them there).
/// Every call that reaches a network writes an `ad` trace event {call, network, placement}.
class AdNetwork : public ck::Layer, public ck::AdMobListener, public ck::UnityAdsListener {
public:
    static AdNetwork* getInstance();
    /// Ends the singleton and empties the configuration lists, so that the next
    /// `getInstance` starts afresh as in a new process (the end of a run, and tests). A reply
    /// of the configuration service still on its way is then dropped.
    static void destroyInstance();
    bool init() override;

    /// Where the configuration request goes: the launch option "ad-config-url" when given
    /// (HTTPS anywhere, or plain HTTP to this machine only), else HTTPS to the build's
    /// ad-configuration host. Empty (and logged) when the option is not allowed.
    static std::string adConfigUrl();
    void getAdValues();
    void onHttpRequestCompleted(ck::HttpClient* client, const ck::HttpResponse& response);

    void initAdKit();
    void loadAdKit();

    /// An interstitial opportunity; shown only when enough time has passed since the last.
    void showInterstitial();
    void showInterstitialWithSequence();
    void showAdMobInterstitial();
    void showUnityInterstitial();
    void showStartAppInterstitial();
    void showAppLovinInterstitial();

    void showBannerAds();
    void showBannerAdWithSequence();
    void showAdMobBannerAd();
    void showAppLovinBannerAd();
    void showStartAppBannerAd();

    void showRewardAdWithSequence();
    void showAdMobRewardAd();
    void showUnityRewardAd();
    void showStartAppRewardAd();
    void showAppLovinRewardAd();
    void rewardAdSuccess();
    void rewardAdFailed();

    /// Stores a new vertical view scale and animates the running scene to it. Ratios outside
    /// (0, 1] are no banner's doing and are ignored with a log line.
    void setViewScaleRatio(float ratio, int mode);
    void resetViewScale();
    /// The view scale that leaves room for a banner `pixels` high on the launch window
    /// (1 − pixels / height of CurscreenSize); NaN when that window has no height.
    static float bannerViewScale(float pixels);

    // AdMob listener.
    void adViewDidReceiveAd(const std::string& name) override;
    void adViewDidFailToReceiveAdWithError(const std::string& name,
                                           const std::string& error) override;
    void adViewWillPresentScreen(const std::string& name) override;
    void adViewDidDismissScreen(const std::string& name) override;
    void adViewWillDismissScreen(const std::string& name) override;
    void adViewWillLeaveApplication(const std::string& name) override;
    void reward(const std::string& name, const std::string& currency, double amount) override;

    // Unity Ads listener.
    void unityAdsDidClick(const std::string& placement) override;
    void unityAdsPlacementStateChanged(const std::string& placement,
                                       ck::UnityAdsPlacementState oldState,
                                       ck::UnityAdsPlacementState newState) override;
    void unityAdsReady(const std::string& placement) override;
    void unityAdsDidError(ck::UnityAdsError error, const std::string& message) override;
    void unityAdsDidStart(const std::string& placement) override;
    void unityAdsDidFinish(const std::string& placement, ck::UnityAdsFinishState state) override;

    uint64_t interstitialAdIndex = 0;
    uint64_t bannerAdIndex = 0;
    uint64_t rewardAdIndex = 0;
    int64_t lastInterstitialTime = 0;
    int64_t interstitialCallTime = 0;
    int32_t reviewTurnCounter = 0;
    bool isAdmobBannerRequested = false;
    int32_t rewardAdResult = 0;
    /// An AdMob rewarded video was shown and its close not yet handled: the kit reports a
    /// close twice (will and did dismiss), and only the first one decides the outcome.
    bool isAdmobRewardShowing = false;

    /// The live ad layer, or null (never makes one); and which one it is: the number changes
    /// whenever the layer ends, so a reply sent for an ended layer can tell.
    static AdNetwork* existing();
    static uint64_t generation();

private:
    AdNetwork() = default;
    void failedRequest();

    std::string m_requestUrl;
};
