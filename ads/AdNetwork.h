#pragma once

/// The ad layer: configuration, banners, interstitials and rewarded videos.
/// Created on first use; lives until the process ends.
class AdNetwork {
public:
    static AdNetwork* getInstance();

    void initAdKit();
    void loadAdKit();
    /// An interstitial opportunity; shown only when enough time has passed since the last.
    void showFullAd();

private:
    AdNetwork() = default;
};
