/*
 * Fills the scene registry with the game's eight scenes, each filed under its class name with a
 * lambda that calls that class's createScene. The lambdas defer the work: a scene is built when
 * its lambda is called, not where it is written.
 */
#include "app/AppDelegate.h"
#include "engine/core/SceneRegistry.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "levels/level_4.h"
#include "levels/level_5.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/Main_Screen.h"
#include "scenes/SplashScreen.h"

void registerGameScenes() {
    auto& r = ck::SceneRegistry::instance();
    r.add("SplashScreen", [] { return SplashScreen::createScene(); });
    r.add("Main_Screen", [] { return Main_Screen::createScene(); });
    r.add("level_1", [] { return level_1::createScene(); });
    r.add("level_2", [] { return level_2::createScene(); });
    r.add("level_3", [] { return level_3::createScene(); });
    r.add("level_4", [] { return level_4::createScene(); });
    r.add("level_5", [] { return level_5::createScene(); });
    r.add("Game_Over_Scean", [] { return Game_Over_Scean::createScene(); });
}
