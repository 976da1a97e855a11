#pragma once
#include "ads/AdKit.h"

namespace ck {

/// The ads of a site's own provider, plugged in through the page (web/shell/ads.js describes
/// `window.cupcakeKitchenAds`): AdMob's and Unity Ads' placements are asked of it by name, a
/// shown one is reported closed (and a rewarded one rewarded) when its promise settles. No
/// banner: the game's scenes are never squeezed for one.
class PageAdKit : public AdKit {
public:
    /// Whether the page has a provider.
    static bool pageHasProvider();

    void cacheAdMob(const std::string& name) override;
    bool isAdMobAvailable(const std::string& name) override;
    void showAdMob(const std::string& name) override;
    bool isUnityAdsReady(const std::string& placement) override;
    void showUnityAds(const std::string& placement) override;

    /// The page's answer for a placement shown: closed, and whether it earned its reward.
    void closed(const std::string& placement, bool unity, bool rewarded);
};

} // namespace ck
