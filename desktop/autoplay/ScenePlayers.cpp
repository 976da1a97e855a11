/*
 * Builds one player for each row of a fixed scene table, plus a general level player, and finds
 * the entry that fits a scene name. The constructor turns each row's factory into an owned object
 * and a lookup entry pointing to it. Lookup then only reads, so entries and players last as long
 * as this object.
 */
#include "desktop/autoplay/ScenePlayers.h"

#include "desktop/autoplay/Players.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "levels/level_4.h"
#include "levels/level_5.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/Main_Screen.h"
#include "scenes/SplashScreen.h"

namespace ck::autoplay {
namespace {

struct Row {
    const char* scene;
    ScenePlayers::Role role;
    std::unique_ptr<ScenePlayer> (*make)();
};

using Role = ScenePlayers::Role;
const Row kRows[] = {
    {SplashScreen_names::scene, Role::Play, splashPlayer},
    {Main_Screen_names::scene, Role::Home, mainScreenPlayer},
    {level_1_names::scene, Role::Play, level1Player},
    {level_2_names::scene, Role::Play, level2Player},
    {level_3_names::scene, Role::Play, level3Player},
    {level_4_names::scene, Role::Play, level4Player},
    {level_5_names::scene, Role::Play, level5Player},
    {Game_Over_Scean_names::scene, Role::End, endScenePlayer},
};

} // namespace

ScenePlayers::ScenePlayers() {
    for (const Row& row : kRows) {
        m_players.push_back(row.make());
        // The raw pointer stays good while m_players grows, because growth moves the owning
        // pointers and not the players.
        m_table.push_back({row.scene, row.role, m_players.back().get()});
    }
    m_players.push_back(levelPlayer());
    m_other = {"", Role::Play, m_players.back().get()};
}

const ScenePlayers::Entry& ScenePlayers::forScene(const std::string& scene) const {
    for (const Entry& e : m_table)
        if (scene == e.scene) return e;
    return m_other;
}

} // namespace ck::autoplay
