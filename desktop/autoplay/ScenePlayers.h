#pragma once
#include "desktop/autoplay/ScenePlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace ck::autoplay {

/// The one table of which player plays which scene, and which scenes a game goes home to
/// and ends in.
class ScenePlayers {
public:
    enum class Role { Play, Home, End };
    struct Entry {
        const char* scene;
        Role role;
        ScenePlayer* player;
    };

    ScenePlayers();
    /// The entry for `scene`; a scene not in the table is played as a level.
    const Entry& forScene(const std::string& scene) const;

private:
    std::vector<std::unique_ptr<ScenePlayer>> m_players;
    std::vector<Entry> m_table;
    Entry m_other;
};

} // namespace ck::autoplay
