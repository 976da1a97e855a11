#pragma once
#include "engine/core/Layer.h"

#include <cstdint>
#include <string>
#include <vector>

// The ad configuration (from the store, with built-in defaults, refreshed by the service).
extern int AD_SHOW_COUNTER;
extern std::vector<std::string> bannerAdSequence;
extern std::vector<std::string> intertialAdSequence;
extern std::vector<std::string> rewardAdSequence;
/// Set when AdMob reports a reward.
extern bool IS_Admob_Reward_Check;

/// The ad layer: configuration, banners, interstitials and rewarded videos over AdMob, Unity
/// Ads (through the ad kit) and StartApp, AppLovin (through the host activity).
/// Created on first use; lives until the process ends.
class AdNetwork : public ck::Layer {
public:
    static AdNetwork* getInstance();
    bool init() override;

    void initAdKit();
    void loadAdKit();

    /// An interstitial opportunity; shown only when enough time has passed since the last.
    void showFullAd();
    void showFullAdWithSequence();
    void showAdMobFullAd();
    void showUnityFullAd();
    void showStartAppFullAd();
    void showAppLovinFullAd();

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

    void setViewScaleRatio(float ratio, int mode);
    void resetViewScale();

    uint64_t intertialAdIndex = 0;
    uint64_t bannerAdIndex = 0;
    uint64_t rewardAdIndex = 0;
    int64_t lastFullAdTime = 0;
    int64_t fullAdCallTime = 0;
    int32_t reviewTurnCounter = 0;
    bool isAdmobBannerRequested = false;
    int32_t rewardAdResult = 0;
};
