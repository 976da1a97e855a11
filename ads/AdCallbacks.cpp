/*
 * Turns the host's ad events into calls on the AdNetwork singleton. Each callback wraps its call
 * in a lambda and hands it to one helper, so the singleton is looked up when the queue runs the
 * work, not when the host calls in.
 */
#include "ads/AdCallbacks.h"

#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"

#include <cmath>
#include <functional>

using namespace ck;

namespace {

constexpr const char* kTag = "HOST";

void onMainThread(std::function<void()> work) {
    MainThreadQueue::instance().post(std::move(work));
}

} // namespace

namespace NativeCallbacks {

void resetviewscale(float height) {
    onMainThread([height] {
        // Read inside the posted work, so the ratio uses the screen size current at that moment.
        float screenHeight = CurscreenSize.height;
        // A ratio from a bad height (negative, not a number, the whole screen or more) would
        // squeeze the game away or flip it.
        if (!std::isfinite(height) || height < 0 || !(screenHeight > 0) || height >= screenHeight) {
            logf(LogLevel::Warning, kTag,
                 "resetviewscale: banner height %g for a screen %g high ignored", double(height),
                 double(screenHeight));
            return;
        }
        // A banner 100 high on a screen 1000 high gives 0.9; a height of 0 gives 1, as
        // resetviewscale1 does.
        AdNetwork::getInstance()->setViewScaleRatio(1.0f - height / screenHeight, 2);
    });
}

void resetviewscale1() {
    onMainThread([] { AdNetwork::getInstance()->setViewScaleRatio(1.0f, 2); });
}

void failedToLoadBanner() {
    onMainThread([] { AdNetwork::getInstance()->showBannerAdWithSequence(); });
}

void rewardAdSuccessCallback() {
    onMainThread([] { AdNetwork::getInstance()->rewardAdSuccess(); });
}

void rewardAdFailedCallback() {
    onMainThread([] { AdNetwork::getInstance()->showRewardAdWithSequence(); });
}

} // namespace NativeCallbacks
