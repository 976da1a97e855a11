// The players of the scenes around the levels: the splash, the main screen, the end scene.
#include "desktop/autoplay/Moves.h"
#include "desktop/autoplay/Players.h"
#include "desktop/autoplay/Screen.h"
#include "engine/platform/Log.h"
#include "engine/platform/RunControl.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/Main_Screen.h"

namespace ck::autoplay {
using namespace screen;

namespace {

constexpr const char* kTag = "AUTOPLAY";

class SplashPlayer : public ScenePlayer {
    void play(Moves& m) override {
        m.waitingFor = "the splash to end";
        if (m.now - m.visit.since >= 2.0) m.shoot("splash");
    }
};

class MainScreenPlayer : public ScenePlayer {
    void play(Moves& m) override {
        if (m.gamesFinished >= m.gamesWanted) {
            logf(LogLevel::Info, kTag, "finished %d game(s)", m.gamesFinished);
            requestQuit();
            m.waitingFor = "the run to end";
            m.visit.idleUntil = m.now + 1e9;
            return;
        }
        m.waitingFor = "the play button to take";
        // Let the entrance settle before pressing play, like a child watching the title bounce.
        if (m.now - m.visit.since < 3.0) return;
        m.shoot("main-screen");
        Vec2 p;
        if (worldPos(Main_Screen_names::playButton, p)) m.finger.tap(p);
        m.acted(2.0);
    }
};

class EndScenePlayer : public ScenePlayer {
    struct State {
        /// When home was tapped (-1: not yet).
        double homeTappedAt = -1;
    };
    State m_state;

    void enter() override { m_state = State{}; }
    void play(Moves& m) override {
        m.waitingFor = "the end scene's home button to take";
        // Look at the photo for a moment, then go home.
        double since = m.now - m.visit.since;
        if (since < 2.0) {
            if (since >= 1.5) m.shoot("end-scene");
            return;
        }
        if (m_state.homeTappedAt >= 0 && m.now - m_state.homeTappedAt < 2.5) return;
        Vec2 p;
        if (!worldPos(Game_Over_Scean_names::homeButton, p)) return;
        m.finger.tap(p);
        m_state.homeTappedAt = m.now;
        m.acted(0.5);
    }
};

} // namespace

std::unique_ptr<ScenePlayer> splashPlayer() {
    return std::make_unique<SplashPlayer>();
}
std::unique_ptr<ScenePlayer> mainScreenPlayer() {
    return std::make_unique<MainScreenPlayer>();
}
std::unique_ptr<ScenePlayer> endScenePlayer() {
    return std::make_unique<EndScenePlayer>();
}

} // namespace ck::autoplay
