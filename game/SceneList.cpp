/*
 * Fills the scene registry with a factory for each scene listed below, so that a scene can be
 * asked for by name. The names come from shared constants, and the assertion stops the build if
 * the main screen's first-level name no longer equals level 1's.
 */
#include "engine/core/SceneRegistry.h"
#include "game/AppDelegate.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "levels/level_4.h"
#include "levels/level_5.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/Main_Screen.h"
#include "scenes/SplashScreen.h"

#include <string_view>

// Play on the main screen asks the registry for this scene by name.
static_assert(std::string_view(Main_Screen_names::firstLevel) == level_1_names::scene);

// Called from gameStartupEntry before the application object is made.
void registerGameScenes() {
    auto& r = ck::SceneRegistry::instance();
    r.add(SplashScreen_names::scene, [] { return SplashScreen::createScene(); });
    r.add(Main_Screen_names::scene, [] { return Main_Screen::createScene(); });
    r.add(level_1_names::scene, [] { return level_1::createScene(); });
    r.add(level_2_names::scene, [] { return level_2::createScene(); });
    r.add(level_3_names::scene, [] { return level_3::createScene(); });
    r.add(level_4_names::scene, [] { return level_4::createScene(); });
    r.add(level_5_names::scene, [] { return level_5::createScene(); });
    r.add(Game_Over_Scean_names::scene, [] { return Game_Over_Scean::createScene(); });
}
