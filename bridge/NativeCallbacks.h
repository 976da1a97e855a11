#pragma once
#include <string>

/// What the host activity's native callbacks do, kept apart from the JNI glue so it can be
/// driven without a Java VM. The host may call from any thread: every callback that touches the
/// game posts its work to the main-thread queue, where it runs at the start of the next frame.
namespace NativeCallbacks {

void volumeOff();
void volumeOn();
void saveShareCallback();
// The ad callbacks (banner heights, rewarded results) are the ad layer's: ads/AdCallbacks.h.

/// The AppLovin SDK key build setting (read-only: answered on the caller's thread).
std::string initScaleVal();
/// The StartApp application id build setting.
std::string initStartApp();

} // namespace NativeCallbacks
