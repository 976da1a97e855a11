/*
 * Serves AdMob and Unity Ads placements alike from one JavaScript object on the page, keeping them
 * apart only by a flag. Showing an ad records the kit in g_kit, tells the listener, then starts
 * the page's promise; when that settles, ck_web_ad_closed brings the result back to closed(),
 * which tells the listener of the matching network.
 */
#include "web/PageAdKit.h"

#include "engine/platform/Log.h"

#include <emscripten.h>

namespace ck {
namespace {

constexpr const char* kTag = "ADS";

// clang-format off
EM_JS(int, js_ads_present, (), {
  const p = window.cupcakeKitchenAds;
  return p && typeof p.isAvailable === "function" && typeof p.show === "function" ? 1 : 0;
});
// `load` is optional, since js_ads_present does not ask for it: a provider without one is skipped
// here.
EM_JS(void, js_ads_load, (const char* placement), {
  const p = window.cupcakeKitchenAds;
  try { if (p && p.load) p.load(UTF8ToString(placement)); } catch (e) { console.error(e); }
});
// With no provider on the page the property access throws, and the catch turns that into "not
// available".
EM_JS(int, js_ads_available, (const char* placement), {
  try { return window.cupcakeKitchenAds.isAvailable(UTF8ToString(placement)) ? 1 : 0; }
  catch (e) { return 0; }
});
// The name is copied first because the C string need not outlive this call, while the promise
// settles later. Calling `show` inside `then` turns an exception thrown by it into a rejection, so
// that also ends as closed without a reward. The two handlers sit in one `then`, so `ended` runs
// once per ad.
EM_JS(void, js_ads_show, (const char* placement, int unity), {
  const name = UTF8ToString(placement);
  const ended = (rewarded) => {
    const text = stringToNewUTF8(name);
    _ck_web_ad_closed(text, unity, rewarded ? 1 : 0);
    _free(text);
  };
  Promise.resolve()
    .then(() => window.cupcakeKitchenAds.show(name))
    .then((r) => ended(!!(r && r.rewarded)), () => ended(false));
});
// clang-format on

PageAdKit* g_kit = nullptr;

} // namespace

bool PageAdKit::pageHasProvider() {
    return js_ads_present() != 0;
}

void PageAdKit::cacheAdMob(const std::string& name) {
    js_ads_load(name.c_str());
}

bool PageAdKit::isAdMobAvailable(const std::string& name) {
    return js_ads_available(name.c_str()) != 0;
}

void PageAdKit::showAdMob(const std::string& name) {
    g_kit = this;
    if (AdMobListener* l = adMobListener()) l->adViewWillPresentScreen(name);
    js_ads_show(name.c_str(), 0);
}

bool PageAdKit::isUnityAdsReady(const std::string& placement) {
    return js_ads_available(placement.c_str()) != 0;
}

void PageAdKit::showUnityAds(const std::string& placement) {
    g_kit = this;
    if (UnityAdsListener* l = unityAdsListener()) l->unityAdsDidStart(placement);
    js_ads_show(placement.c_str(), 1);
}

void PageAdKit::closed(const std::string& placement, bool unity, bool rewarded) {
    logf(LogLevel::Info, kTag, "[%s] the page's ad closed%s", placement.c_str(),
         rewarded ? ", rewarded" : "");
    if (unity) {
        if (UnityAdsListener* l = unityAdsListener())
            l->unityAdsDidFinish(placement, rewarded ? UnityAdsFinishState::Completed
                                                     : UnityAdsFinishState::Skipped);
        return;
    }
    AdMobListener* l = adMobListener();
    if (!l) return;
    // The reward comes before the two dismissal calls, so a listener has it by the time the ad's
    // screen goes.
    if (rewarded) l->reward(placement, "coins", 1);
    l->adViewWillDismissScreen(placement);
    l->adViewDidDismissScreen(placement);
}

} // namespace ck

// g_kit keeps its address after a kit is replaced, so it is compared with the current kit before
// it is used.
extern "C" EMSCRIPTEN_KEEPALIVE void ck_web_ad_closed(const char* placement, int unity,
                                                      int rewarded) {
    // The kit may have been replaced since (the run ended): then nobody waits for this.
    if (ck::g_kit && &ck::AdKit::instance() == ck::g_kit)
        ck::g_kit->closed(placement, unity != 0, rewarded != 0);
}
