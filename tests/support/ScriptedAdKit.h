#pragma once
#include "ads/AdKit.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ck {

/// An ad kit for tests: the test sets which placements are available or ready, the banner
/// height, and what each AdMob cache request is answered with; every call is recorded.
/// Answers are held until `deliver()`, as a network answers after the call, never inside it.
/// The test may also call the listeners itself (`adMobListener()`, `unityAdsListener()`).
class ScriptedAdKit : public AdKit {
public:
    enum class Answer { None, Receive, Fail };

    /// AdMob placements `isAdMobAvailable` says yes to.
    std::set<std::string> adMobAvailable;
    /// Unity Ads placements `isUnityAdsReady` says yes to.
    std::set<std::string> unityReady;
    int bannerHeight = 0;
    /// What `cacheAdMob(name)` is answered with (missing: no answer ever).
    std::map<std::string, Answer> cacheAnswers;
    /// Every call in order: "admob.init", "admob.listener", "admob.cache home",
    /// "admob.available gameover", "admob.show gameover", "admob.bannerHeight ",
    /// "unity.init", "unity.listener", "unity.ready video", "unity.show video".
    std::vector<std::string> calls;

    /// Sends the held answers, in the order they were asked for; returns how many.
    int deliver();
    int pendingAnswers() const { return int(m_pending.size()); }
    /// How often `call` was made.
    int count(const std::string& call) const;

    void initAdMob() override { calls.push_back("admob.init"); }
    void setAdMobListener(AdMobListener* listener) override;
    void cacheAdMob(const std::string& name) override;
    bool isAdMobAvailable(const std::string& name) override;
    void showAdMob(const std::string& name) override { calls.push_back("admob.show " + name); }
    int adMobBannerHeightInPixels(const std::string& name) override;
    void initUnityAds() override { calls.push_back("unity.init"); }
    void setUnityAdsListener(UnityAdsListener* listener) override;
    bool isUnityAdsReady(const std::string& placement) override;
    void showUnityAds(const std::string& placement) override {
        calls.push_back("unity.show " + placement);
    }

private:
    std::vector<std::pair<std::string, Answer>> m_pending;
};

} // namespace ck
