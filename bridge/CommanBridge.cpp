#include "bridge/CommanBridge.h"

#include "app/GameState.h"
#include "bridge/HostActivity.h"
#include "bridge/LinkNotOpened.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"

using namespace ck;

namespace {

constexpr const char* kTag = "BRIDGE";
constexpr const char* kReviewKey = "isReviewCancle";
constexpr const char* kPromptName = "RatePopup";
constexpr int kPromptZ = 5000;

CommanBridge::ReviewPromptMaker& promptMaker() {
    static CommanBridge::ReviewPromptMaker make;
    return make;
}

/// The flag's reset rides on the running scene: if that scene is replaced within the 0.3 s, the
/// reset goes with it and the next level clears the flag when it starts.
void removePrompt() {
    Scene* running = Director::instance().getRunningScene();
    if (!running) return;
    // Scheduled whether or not a prompt is found below; with no running scene the flag is left as
    // it is.
    running->runAction(sequence(delay(0.3), call([] { isReviewRunning = false; })));
    if (Node* prompt = running->getChildByName(kPromptName)) prompt->removeFromParent();
}

void rememberReviewed() {
    SettingsStore::instance().setInt(kReviewKey, 1);
    SettingsStore::instance().flush();
}

} // namespace

void CommanBridge::setReviewPromptMaker(ReviewPromptMaker make) {
    promptMaker() = std::move(make);
}

CommanBridge* CommanBridge::getInstance() {
    // Registered before its set-up runs, so a getInstance() from inside init() gets this one.
    static CommanBridge* instance = nullptr;
    if (!instance) {
        instance = new CommanBridge();
        instance->init();
    }
    return instance;
}

std::string CommanBridge::appPageLink() {
    return std::string(build::kStoreHost) + "/store/apps/details?id=" + build::kPackageId;
}

// Changes spaces and nothing else: "Two Words" ends the link as id=Two+Words.
std::string CommanBridge::developerPageLink(const std::string& developerId) {
    std::string id = developerId;
    for (char& c : id)
        if (c == ' ') c = '+';
    return std::string(build::kStoreHost) + "/store/apps/developer?id=" + id;
}

std::string CommanBridge::reviewMailLink() {
    // "mailto:to=%s?cc=&subject=%s Review &body=Write us your valuable review", unescaped.
    return std::string("mailto:to=") + build::kSupportMail +
           "?cc=&subject=" + build::kProductTitle + " Review &body=Write us your valuable review";
}

void CommanBridge::showExitDialog() {
    HostActivity::instance().callVoid("showExitPop");
}

void CommanBridge::showLoadingBar() {
    HostActivity::instance().callVoid("showLoadingBar");
}

void CommanBridge::openShareSheet(const char* path) {
    // The host call takes a std::string, which cannot be built from a null pointer.
    if (!path) {
        logMessage(LogLevel::Error, kTag, "openShareSheet: no picture path; nothing to share");
        return;
    }
    HostActivity::instance().callVoidWithString("sharePhoto", path);
}

// On the desktop this arrives through the main-thread queue when sharePhoto ends, after a failure
// as well.
void CommanBridge::shareDone() {
    isShareRunning = false;
}

bool CommanBridge::isInternetConnected() {
    return HostActivity::instance().callBool("isConnected");
}

// Leaves isMusicOn alone, so volumeOn can still tell whether to bring the sound back.
void CommanBridge::volumeOff() {
    audio().setBackgroundMusicVolume(0.0f);
    audio().setEffectsVolume(0.0f);
}

void CommanBridge::volumeOn() {
    // The effects follow the music switch here, as the host expects; isSoundOn is not read.
    if (!isMusicOn) return;
    audio().setBackgroundMusicVolume(0.3f);
    audio().setEffectsVolume(1.0f);
}

void CommanBridge::showReviewPopUp() {
    if (SettingsStore::instance().getInt(kReviewKey) != 0) return;
    if (!isInternetConnected()) return;
    Scene* running = Director::instance().getRunningScene();
    if (!running) {
        logMessage(LogLevel::Warning, kTag, "showReviewPopUp: no running scene to show it on");
        return;
    }
    if (running->getChildByName(kPromptName)) {
        // A second prompt under the first could never be closed by name.
        logMessage(LogLevel::Debug, kTag, "showReviewPopUp: the prompt is already on screen");
        return;
    }
    std::unique_ptr<Node> prompt = promptMaker() ? promptMaker()() : nullptr;
    if (!prompt) {
        logMessage(LogLevel::Error, kTag, "showReviewPopUp: the prompt could not be set up");
        return;
    }
    running->addChild(std::move(prompt), kPromptZ, kPromptName);
}

void CommanBridge::giveRate() {
    if (!LinkNotOpened::open(appPageLink())) return;
    removePrompt();
    rememberReviewed();
}

void CommanBridge::contactUs() {
    // The store page stands in for a missing mail program; only when neither opens is the
    // parent told.
    if (!Platform::instance().openURL(reviewMailLink()) && !LinkNotOpened::open(appPageLink()))
        return;
    removePrompt();
    rememberReviewed();
}

void CommanBridge::Remove_ReviewPopUP() {
    removePrompt();
}
