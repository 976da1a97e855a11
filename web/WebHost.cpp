/*
 * Answers the game's calls to its host by method name, for the few methods a page can serve. Other
 * names are logged and skipped, or answered false. A share is the one call that finishes later:
 * sharePicture starts it, the page calls ck_web_share_done, and shareEnded clears the wait cursor
 * and tells the game.
 */
#include "web/WebHost.h"

#include "bridge/CommanBridge.h"
#include "engine/core/Director.h"
#include "engine/core/SceneRegistry.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "scenes/ExitOverlay.h"
#include "scenes/Main_Screen.h"
#include "web/WebPage.h"

#include <emscripten.h>

#include <filesystem>

namespace ck {
namespace {
constexpr const char* kTag = "HOST";
} // namespace

// Both ends of a share come through here, the page's callback and a picture that is not there.
// shareDone is posted to the queue, so it does not run inside the caller, which may still be in
// the middle of callVoidWithString.
void shareEnded() {
    web::setBusy(false);
    // The game waits for this before it takes another picture.
    MainThreadQueue::instance().post([] { CommanBridge::getInstance()->shareDone(); });
}

// Has to agree with the branches of the three call functions below: a name added to one of them is
// reported as missing until it is listed here with its signature.
bool WebHost::hasMethod(const std::string& name, const std::string& signature) {
    return (name == "showExitPop" && signature == kVoidSignature) ||
           (name == "showLoadingBar" && signature == kVoidSignature) ||
           (name == "sharePhoto" && signature == kStringArgSignature) ||
           (name == "isConnected" && signature == kBoolSignature);
}

void WebHost::callVoid(const std::string& name) {
    traceHostCall(name, kVoidSignature);
    if (name == "showExitPop") {
        // A page cannot close itself: leaving goes back to the main screen.
        ExitOverlay::show([] {
            Director::instance().replaceSceneWithFade(
                SceneRegistry::instance().create(Main_Screen_names::scene));
        });
    } else if (name == "showLoadingBar") {
        web::setBusy(true);
    } else {
        logf(LogLevel::Debug, kTag, "[%s] not in the browser: skipped", name.c_str());
    }
}

bool WebHost::callBool(const std::string& name) {
    traceHostCall(name, kBoolSignature);
    if (name == "isConnected") return web::online();
    logf(LogLevel::Debug, kTag, "[%s] not in the browser: false", name.c_str());
    return false;
}

void WebHost::callVoidWithString(const std::string& name, const std::string& arg) {
    traceHostCall(name, kStringArgSignature, arg);
    if (name != "sharePhoto") {
        logf(LogLevel::Debug, kTag, "[%s] not in the browser: skipped", name.c_str());
        return;
    }
    // With the error code a failed lookup gives false instead of throwing, so a missing file and a
    // folder take the same path.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arg, ec)) {
        logf(LogLevel::Error, kTag, "sharePhoto: [%s] is not a picture file", arg.c_str());
        // Without this the game would go on waiting for shareDone, as the page is never asked.
        shareEnded();
        return;
    }
    web::sharePicture(arg);
}

} // namespace ck

extern "C" EMSCRIPTEN_KEEPALIVE void ck_web_share_done() {
    ck::shareEnded();
}
