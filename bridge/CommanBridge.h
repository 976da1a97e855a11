#pragma once
#include "engine/core/Layer.h"
#include "engine/platform/BuildConfig.h"

#include <functional>
#include <memory>
#include <string>

/// The one place the game talks to the host activity (exit dialog, busy indicator, share
/// sheet, connectivity, store and mail links) and where the host's callbacks land.
/// Created on first use; lives until the process ends. Main thread only: the host's native
/// callbacks reach it through the main-thread queue (see NativeCallbacks.h).
class CommanBridge : public ck::Layer {
public:
    static CommanBridge* getInstance();
    bool init() override { return true; }

    void showExitDialog();
    void showLoadingBar();
    void openShareSheet(const char* path);
    void shareDone();
    bool isInternetConnected();
    void volumeOff();
    void volumeOn();

    /// Makes the review prompt (scenes/RatePopup, a piece of the screen above this bridge);
    /// the game sets it at start-up.
    using ReviewPromptMaker = std::function<std::unique_ptr<ck::Node>()>;
    static void setReviewPromptMaker(ReviewPromptMaker make);

    /// The review prompt (RatePopup): shown in place of an interstitial, at most until the
    /// player reached the store page or the mail.
    void showReviewPopUp();
    void giveRate();
    void contactUs();
    void Remove_ReviewPopUP();

    /// The game's page in the store.
    static std::string appPageLink();
    /// The maker's page in the store (spaces of the developer id written as '+').
    static std::string developerPageLink(const std::string& developerId = ck::build::kDeveloperId);
    /// The feedback mail, exactly in the form the mail apps of the target platform take.
    static std::string reviewMailLink();
};
