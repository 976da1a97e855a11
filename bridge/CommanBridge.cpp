#include "bridge/CommanBridge.h"

#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

using namespace ck;

namespace {
// Until the host activity is reached, each host call is only logged and traced.
void hostCall(const char* method, const char* signature, const std::string& arg = {}) {
    logf(LogLevel::Debug, "BRIDGE", "host %s%s %s", method, signature, arg.c_str());
    Trace::instance().event("host", {{"method", method}, {"signature", signature}, {"arg", arg}});
}
} // namespace

CommanBridge* CommanBridge::getInstance() {
    static CommanBridge* instance = [] {
        auto* b = new CommanBridge();
        b->init();
        return b;
    }();
    return instance;
}

void CommanBridge::initAdKit() { AdNetwork::getInstance()->initAdKit(); }
void CommanBridge::loadAdKit() { AdNetwork::getInstance()->loadAdKit(); }
void CommanBridge::showExitDialog() { hostCall("showExitPop", "()V"); }
void CommanBridge::showLoadingBar() { hostCall("showLoadingBar", "()V"); }
void CommanBridge::openShareSheet(const char* path) {
    hostCall("sharePhoto", "(Ljava/lang/String;)V", path ? path : "");
}
void CommanBridge::shareDone() { isShareRunning = false; }
bool CommanBridge::isInternetConnected() {
    hostCall("isConnected", "()Z");
    return false;
}

void CommanBridge::volumeOff() {
    audio().setBackgroundMusicVolume(0.0f);
    audio().setEffectsVolume(0.0f);
}

void CommanBridge::volumeOn() {
    if (!isMusicOn) return;
    audio().setBackgroundMusicVolume(0.3f);
    audio().setEffectsVolume(1.0f);
}

void CommanBridge::showReviewPopUp() { logMessage(LogLevel::Debug, "BRIDGE", "showReviewPopUp"); }
void CommanBridge::giveRate() { logMessage(LogLevel::Debug, "BRIDGE", "giveRate"); }
void CommanBridge::contactUs() { logMessage(LogLevel::Debug, "BRIDGE", "contactUs"); }
void CommanBridge::Remove_ReviewPopUP() { logMessage(LogLevel::Debug, "BRIDGE", "Remove_ReviewPopUP"); }
