#include "levels/level_2.h"

#include "app/SceneFactory.h"

std::unique_ptr<ck::Scene> level_2::createScene() { return makeScene<level_2>("level_2"); }

bool level_2::init() {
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
