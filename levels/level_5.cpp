#include "levels/level_5.h"

#include "app/SceneFactory.h"

std::unique_ptr<ck::Scene> level_5::createScene() { return makeScene<level_5>("level_5"); }

bool level_5::init() {
    createTouchListener();
    addBackgroundAndItemPanel();
    addHintHand(20);
    addCelebrationBurst();
    addSettingsPanel();
    addNextButton();
    stepCounter = 1;
    touchLock = true;
    addCompletionBurst(false);
    addBanner();
    return true;
}
