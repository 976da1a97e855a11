#include "levels/level_3.h"

#include "app/SceneFactory.h"

std::unique_ptr<ck::Scene> level_3::createScene() { return makeScene<level_3>("level_3"); }

bool level_3::init() {
    createTouchListener();
    addBackgroundAndItemPanel();
    addHintHand(10);
    addCelebrationBurst();
    addSettingsPanel();
    addNextButton();
    stepCounter = 1;
    touchLock = true;
    addCompletionBurst(false);
    addBanner();
    return true;
}
