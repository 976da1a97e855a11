// The players of Levels 1 to 4 and of any other level.
#include "desktop/autoplay/LevelPlayer.h"
#include "desktop/autoplay/Moves.h"
#include "desktop/autoplay/Players.h"
#include "desktop/autoplay/Screen.h"
#include "engine/core/Node.h"
#include "levels/level_3.h"
#include "levels/level_4.h"

#include <cstdio>

namespace ck::autoplay {
using namespace screen;

void LevelPlayer::play(Moves& m) {
    if (m.nextButton()) return;
    if (m.now - m.visit.since >= 3.5) m.shoot(m.visit.scene + "-start");
    if (playFirst(m)) return;
    m.waitingFor = "the pointing hand";
    if (m.followHand()) return;
    if (m.repeatRemembered()) return;
    playWithoutHint(m);
}

namespace {

/// Level 1: the stirring is worth a picture.
class Level1Player : public LevelPlayer {
    void stirred(Moves& m, int moves) override {
        if (moves == 12) m.shoot("level_1-stirring");
    }
};

/// Level 2: so is the mixing.
class Level2Player : public LevelPlayer {
    void mixed(Moves& m, int total) override {
        if (total == 150) m.shoot("level_2-mixing");
    }
};

/// Level 3: a picture while the oven bakes.
class Level3Player : public LevelPlayer {
    struct State {
        /// Since when the switch shows "on" (-1: it does not).
        double bakingSince = -1;
    };
    State m_state;

    void enter() override { m_state = State{}; }
    void tappedBlink() override { m_state.bakingSince = -1; }
    bool playFirst(Moves& m) override {
        // Baking: the switch shows "on" for a while.
        Node* sw = node(level_3_names::ovenSwitch);
        bool on = sw && sw->imageName() && *sw->imageName() == level_3_names::ovenOnImage;
        if (!on) {
            m_state.bakingSince = -1;
        } else if (m_state.bakingSince < 0) {
            m_state.bakingSince = m.now;
        } else if (m.now - m_state.bakingSince >= 2.0) {
            m.shoot("level_3-baking");
        }
        return false;
    }
};

/// Level 4: a swipe from the start gate to the end gate while an arrow shows.
class Level4Player : public ScenePlayer {
    void play(Moves& m) override {
        if (m.nextButton()) return;
        if (m.now - m.visit.since >= 3.5) m.shoot(m.visit.scene + "-start");
        m.waitingFor = "an arrow to cut along";
        if (!visible(level_4_names::arrow1) && !visible(level_4_names::arrow2)) return;
        Node* cake = node(level_4_names::cake);
        if (cake && cake->imageName() && *cake->imageName() == halfCutCake())
            m.shoot("level_4-cutting");
        Vec2 a, b;
        if (!worldPos(level_4_names::startGate, a) || !worldPos(level_4_names::endGate, b)) return;
        m.finger.drag(a, b, 0.3, 10);
        m.acted(0.7);
    }

    /// The cake halfway through its cuts.
    static const std::string& halfCutCake() {
        static const std::string image = [] {
            char name[48];
            std::snprintf(name, sizeof name, level_4_names::cakeFrameImage, 7);
            return std::string(name);
        }();
        return image;
    }
};

} // namespace

std::unique_ptr<ScenePlayer> levelPlayer() {
    return std::make_unique<LevelPlayer>();
}
std::unique_ptr<ScenePlayer> level1Player() {
    return std::make_unique<Level1Player>();
}
std::unique_ptr<ScenePlayer> level2Player() {
    return std::make_unique<Level2Player>();
}
std::unique_ptr<ScenePlayer> level3Player() {
    return std::make_unique<Level3Player>();
}
std::unique_ptr<ScenePlayer> level4Player() {
    return std::make_unique<Level4Player>();
}

} // namespace ck::autoplay
