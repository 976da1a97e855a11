// The banner squeeze: a banner shown at the bottom of the window leaves the game the rest of
// its height; the running scene is scaled to it (and each new scene by app/Layout's hook).
#include "ads/AdLog.h"
#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"

#include <cmath>

using namespace ck;
using adlog::kTag;

float AdNetwork::bannerViewScale(float pixels) {
    if (!(CurscreenSize.height > 0)) return std::nanf("");
    return 1.0f - pixels / CurscreenSize.height;
}

void AdNetwork::setViewScaleRatio(float ratio, int /*mode*/) {
    // A banner as high as the window (or a window of no height) would fold the game away.
    if (!(ratio > 0.0f && ratio <= 1.0f)) {
        logf(LogLevel::Warning, kTag,
             "view scale %g ignored: only (0, 1] leaves the game on screen", double(ratio));
        return;
    }
    SettingsStore& s = SettingsStore::instance();
    if (s.getFloat("AdScaleRatio") == ratio) return;
    s.setFloat("AdScaleRatio", ratio);
    s.flush();
    resetViewScale();
}

void AdNetwork::resetViewScale() {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    float ratio = SettingsStore::instance().getFloat("AdScaleRatio");
    if (!(ratio > 0.0f && ratio <= 1.0f)) ratio = 1.0f;
    scene->runAction(scaleTo(1.0, 1.0f, ratio));
}
