/*
 * Answers the host activity's callbacks. Those that touch the game are queued and reach
 * CommanBridge on the main thread, while the two that return build settings answer at once on the
 * calling thread.
 */
#include "bridge/NativeCallbacks.h"

#include "bridge/CommanBridge.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"

#include <cctype>
#include <functional>
#include <string_view>

using namespace ck;

namespace {

constexpr const char* kTag = "HOST";

void onMainThread(std::function<void()> work) {
    MainThreadQueue::instance().post(std::move(work));
}

// True for an empty text, which is why checkSetting compares the length as well.
bool allOf(std::string_view s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}

/// Says when a build setting does not look like what the ad network takes; never its value.
void checkSetting(const char* what, std::string_view value, size_t length, bool (*ok)(char)) {
    // Only warns; the callers return the value whatever its shape. An id of 8 digits is logged as
    // malformed, 8 characters with 9 expected.
    if (value.size() != length || !allOf(value, ok))
        logf(LogLevel::Warning, kTag, "%s build setting is %s (%zu characters, %zu expected)", what,
             value.empty() ? "empty" : "malformed", value.size(), length);
}

} // namespace

namespace NativeCallbacks {

void volumeOff() {
    onMainThread([] { CommanBridge::getInstance()->volumeOff(); });
}

void volumeOn() {
    onMainThread([] { CommanBridge::getInstance()->volumeOn(); });
}

void saveShareCallback() {
    onMainThread([] { CommanBridge::getInstance()->shareDone(); });
}

std::string initScaleVal() {
    std::string key = build::kAppLovinSdkKey;
    // The cast to unsigned char matters: isalnum is undefined for negative values, which a plain
    // char can hold.
    checkSetting("the AppLovin SDK key", key, 86, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
    });
    return key;
}

std::string initStartApp() {
    std::string id = build::kStartAppAppId;
    checkSetting("the StartApp application id", id, 9,
                 [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    return id;
}

} // namespace NativeCallbacks
