#include "app/AppDelegate.h"
#include "engine/core/SceneRegistry.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "scenes/Main_Screen.h"
#include "scenes/SplashScreen.h"

void registerGameScenes() {
    auto& r = ck::SceneRegistry::instance();
    r.add("SplashScreen", [] { return SplashScreen::createScene(); });
    r.add("Main_Screen", [] { return Main_Screen::createScene(); });
    r.add("level_1", [] { return level_1::createScene(); });
    r.add("level_2", [] { return level_2::createScene(); });
}
