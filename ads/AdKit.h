#pragma once
#include <memory>
#include <string>

namespace ck {

/// Listener of the kit's AdMob adapter. `name` is the placement ("home", "gameover",
/// "rewarded"). Calls arrive on the main thread: a kit whose networks answer on other threads
/// posts them through the MainThreadQueue.
class AdMobListener {
public:
    virtual ~AdMobListener() = default;
    virtual void adViewDidReceiveAd(const std::string& name) = 0;
    virtual void adViewDidFailToReceiveAdWithError(const std::string& name,
                                                   const std::string& error) = 0;
    virtual void adViewWillPresentScreen(const std::string& name) = 0;
    virtual void adViewDidDismissScreen(const std::string& name) = 0;
    virtual void adViewWillDismissScreen(const std::string& name) = 0;
    virtual void adViewWillLeaveApplication(const std::string& name) = 0;
    virtual void reward(const std::string& name, const std::string& currency, double amount) = 0;
};

/// What the Unity Ads adapter says about a placement.
enum class UnityAdsPlacementState { Ready, NotAvailable, Disabled, Waiting, NoFill };
/// How a Unity Ads video ended.
enum class UnityAdsFinishState { Error, Skipped, Completed };
/// Unity Ads errors.
enum class UnityAdsError {
    NotInitialized,
    InitializeFailed,
    InvalidArgument,
    VideoPlayerError,
    ShowError,
    Internal
};

/// Listener of the kit's Unity Ads adapter ("video", "rewardedVideo"); main thread, as above.
class UnityAdsListener {
public:
    virtual ~UnityAdsListener() = default;
    virtual void unityAdsDidClick(const std::string& placement) = 0;
    virtual void unityAdsPlacementStateChanged(const std::string& placement,
                                               UnityAdsPlacementState oldState,
                                               UnityAdsPlacementState newState) = 0;
    virtual void unityAdsReady(const std::string& placement) = 0;
    virtual void unityAdsDidError(UnityAdsError error, const std::string& message) = 0;
    virtual void unityAdsDidStart(const std::string& placement) = 0;
    virtual void unityAdsDidFinish(const std::string& placement, UnityAdsFinishState state) = 0;
};

/// The ad plug-in kit: the AdMob and Unity Ads adapters the game links with. The networks
/// themselves are a platform component; this is the small layer the game talks to in their
/// place. This base class is the kit that serves nothing: nothing is ever available or ready,
/// and no listener is ever called.
///
/// One kit is in use per process (`instance()`); tests install a scripted one, the desktop
/// runner the demo kit with `--demo-ads`. The kit does not own its listeners.
class AdKit {
public:
    virtual ~AdKit() = default;

    // --- AdMob -------------------------------------------------------------------------------
    virtual void initAdMob() {}
    virtual void setAdMobListener(AdMobListener* listener) { m_adMobListener = listener; }
    AdMobListener* adMobListener() const { return m_adMobListener; }
    /// Starts loading a placement; the answer comes through the listener (a banner) or
    /// through `isAdMobAvailable` (an interstitial or a rewarded video).
    virtual void cacheAdMob(const std::string& /*name*/) {}
    virtual bool isAdMobAvailable(const std::string& /*name*/) { return false; }
    virtual void showAdMob(const std::string& /*name*/) {}
    /// Height of the banner on screen, in window pixels (0 when none).
    virtual int adMobBannerHeightInPixels(const std::string& /*name*/) { return 0; }

    // --- Unity Ads ---------------------------------------------------------------------------
    virtual void initUnityAds() {}
    virtual void setUnityAdsListener(UnityAdsListener* listener) { m_unityListener = listener; }
    UnityAdsListener* unityAdsListener() const { return m_unityListener; }
    virtual bool isUnityAdsReady(const std::string& /*placement*/) { return false; }
    virtual void showUnityAds(const std::string& /*placement*/) {}

    /// The kit in use: the one that serves nothing until another is installed.
    static AdKit& instance();
    /// Installs a kit for the rest of the process (nullptr: the one that serves nothing).
    static void setInstance(std::unique_ptr<AdKit> kit);
    /// Whether a kit was installed (false while the one that serves nothing is in use).
    static bool installed();

private:
    AdMobListener* m_adMobListener = nullptr;
    UnityAdsListener* m_unityListener = nullptr;
};

} // namespace ck
