#pragma once
#include "engine/base/Math.h"

// Process-wide state shared by the scenes, and the layout rule every scene places its nodes by.

/// The design size, set once at launch (1136 × 640).
extern ck::Size screenSize;
/// The drawing surface in pixels as reported at launch; only the ad layer reads it.
extern ck::Size CurscreenSize;

extern bool isMusicOn;
extern bool isSoundOn;
/// The review prompt is on screen: levels 1, 4, 5 and the end scene ignore touches.
extern bool isReviewRunning;
/// A screenshot share is under way: the settings panel refuses a second one.
extern bool isShareRunning;

/// Design-space factors from `screenSize` (portrait: w/640, h/1136; otherwise w/1136, h/640).
float scaleX();
float scaleY();
/// (scaleX + scaleY) / 2: what a uniform scale k means (k · baseScale).
float baseScale();

/// The on-screen position of design point (x, y).
inline ck::Vec2 designPoint(float x, float y) {
    return {x * scaleX(), y * scaleY()};
}

/// Puts every shared flag back to its load-time value (the end of a run, and tests).
void resetGameState();
