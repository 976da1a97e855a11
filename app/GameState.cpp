/*
 * Holds the shared globals and works out the layout factors from screenSize at each call, so a new
 * size takes effect at once; a square screen falls on the landscape side of the strict comparison.
 */
#include "app/GameState.h"

ck::Size screenSize;
ck::Size CurscreenSize;
bool isMusicOn = false;
bool isSoundOn = false;
bool isReviewRunning = false;
bool isShareRunning = false;

float scaleX() {
    return screenSize.width < screenSize.height ? screenSize.width / 640.0f
                                                : screenSize.width / 1136.0f;
}

float scaleY() {
    return screenSize.width < screenSize.height ? screenSize.height / 1136.0f
                                                : screenSize.height / 640.0f;
}

float baseScale() {
    return (scaleX() + scaleY()) / 2.0f;
}

void resetGameState() {
    screenSize = {};
    CurscreenSize = {};
    isMusicOn = isSoundOn = isReviewRunning = isShareRunning = false;
}
