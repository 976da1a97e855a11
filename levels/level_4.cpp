#include "levels/level_4.h"

#include "app/SceneFactory.h"

std::unique_ptr<ck::Scene> level_4::createScene() { return makeScene<level_4>("level_4"); }

bool level_4::init() {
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
