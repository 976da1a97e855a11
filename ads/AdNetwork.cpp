#include "ads/AdNetwork.h"

#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

using namespace ck;

int AD_SHOW_COUNTER = 30;
std::vector<std::string> bannerAdSequence;
std::vector<std::string> intertialAdSequence;
std::vector<std::string> rewardAdSequence;
bool IS_Admob_Reward_Check = false;

namespace {
// Until mediation lands, each call is only logged and traced.
void adCall(const char* call) {
    logf(LogLevel::Debug, "ADS", "%s", call);
    Trace::instance().event("ad", {{"call", call}, {"network", ""}, {"placement", ""}});
}
} // namespace

AdNetwork* AdNetwork::getInstance() {
    static AdNetwork* instance = [] {
        auto* a = new AdNetwork();
        a->init();
        return a;
    }();
    return instance;
}

bool AdNetwork::init() { return true; }
void AdNetwork::initAdKit() { adCall("initAdKit"); }
void AdNetwork::loadAdKit() { adCall("loadAdKit"); }
void AdNetwork::showFullAd() { adCall("showFullAd"); }
void AdNetwork::showFullAdWithSequence() {}
void AdNetwork::showAdMobFullAd() {}
void AdNetwork::showUnityFullAd() {}
void AdNetwork::showStartAppFullAd() {}
void AdNetwork::showAppLovinFullAd() {}
void AdNetwork::showBannerAds() {}
void AdNetwork::showBannerAdWithSequence() {}
void AdNetwork::showAdMobBannerAd() {}
void AdNetwork::showAppLovinBannerAd() {}
void AdNetwork::showStartAppBannerAd() {}
void AdNetwork::showRewardAdWithSequence() {}
void AdNetwork::showAdMobRewardAd() {}
void AdNetwork::showUnityRewardAd() {}
void AdNetwork::showStartAppRewardAd() {}
void AdNetwork::showAppLovinRewardAd() {}
void AdNetwork::rewardAdSuccess() { rewardAdResult = 1; }
void AdNetwork::rewardAdFailed() { rewardAdResult = 2; }
void AdNetwork::setViewScaleRatio(float, int) {}
void AdNetwork::resetViewScale() {}
