#pragma once

/// The host activity's native callbacks about ads (see bridge/NativeCallbacks.h for the rest):
/// any thread; each posts its work to the main-thread queue.
namespace NativeCallbacks {

/// A banner of `height` pixels is shown: the view keeps 1 − height / screen height for the game.
void resetviewscale(float height);
void resetviewscale1();
void failedToLoadBanner();
void rewardAdSuccessCallback();
void rewardAdFailedCallback();

} // namespace NativeCallbacks
