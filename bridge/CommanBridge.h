#pragma once
#include "engine/core/Layer.h"

#include <string>

/// The one place the game talks to the host activity (exit dialog, busy indicator, share
/// sheet, connectivity, store and mail links) and where the host's callbacks land.
/// Created on first use; lives until the process ends.
class CommanBridge : public ck::Layer {
public:
    static CommanBridge* getInstance();
    bool init() override { return true; }

    void initAdKit();
    void loadAdKit();
    void showExitDialog();
    void showLoadingBar();
    void openShareSheet(const char* path);
    void shareDone();
    bool isInternetConnected();
    void volumeOff();
    void volumeOn();

    void showReviewPopUp();
    void giveRate();
    void contactUs();
    void Remove_ReviewPopUP();
};
