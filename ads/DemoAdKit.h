#pragma once
#include "ads/AdKit.h"

#include <memory>
#include <string>

namespace ck {

/// Test ads for the desktop (`--demo-ads`), so the banner squeeze and the whole ad flow can be
/// seen in the window. Nothing is fetched: every placement loads at once.
///
/// - Banner ("home"): a yellow strip labelled "TEST BANNER" over the bottom
///   kBannerHeightPixels of the launch window; the kit reports that height, so the game
///   squeezes its scenes. The strip follows the player from scene to scene.
/// - Interstitial (AdMob "gameover", Unity Ads "video") and rewarded video (AdMob "rewarded",
///   Unity Ads "rewardedVideo"): a full-window card labelled "TEST AD" or "TEST VIDEO" with a
///   close cross. It takes every touch; a tap closes it and reports the close (and, for a
///   rewarded video, the reward) to the listeners.
///
/// The pictures are nodes in the running scene, named "demoAdBanner" and "demoAdFull", drawn
/// above everything else and kept fitted to the window whatever the scene's scale.
class DemoAdKit : public AdKit {
public:
    static constexpr int kBannerHeightPixels = 64;

    DemoAdKit();
    ~DemoAdKit() override;

    void initAdMob() override;
    void setAdMobListener(AdMobListener* listener) override;
    void cacheAdMob(const std::string& name) override;
    bool isAdMobAvailable(const std::string& name) override;
    void showAdMob(const std::string& name) override;
    int adMobBannerHeightInPixels(const std::string& name) override;
    void initUnityAds() override;
    void setUnityAdsListener(UnityAdsListener* listener) override;
    bool isUnityAdsReady(const std::string& placement) override;
    void showUnityAds(const std::string& placement) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ck
