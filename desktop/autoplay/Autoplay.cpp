/*
 * Plays the game from the director's frame hook, which calls frame() on the one installed
 * instance. Each frame takes the director's time, switches to another player when the running
 * scene's name changes, and then lets one stage act: touches already planned, a finger held down,
 * a popup, or the scene's player. All of them share the Moves object, whose visit part starts
 * afresh with each scene.
 */
#include "desktop/autoplay/Autoplay.h"

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/RunControl.h"

#include <cstdlib>
#include <memory>

namespace ck {
namespace {
std::unique_ptr<Autoplay> g_autoplay;
constexpr const char* kTag = "AUTOPLAY";
} // namespace

void Autoplay::install(int games) {
    Settings s;
    s.games = games;
    s.shotsDir = LaunchOptions::instance().get("shots-dir");
    install(s);
}

void Autoplay::install(const Settings& settings) {
    Settings s = settings;
    // Text that is no number comes out of atoi as 0, so it still plays one game.
    if (s.games < 1) s.games = 1;
    // One draw from the shared generator fixes the autoplayer's own stream for this seed.
    g_autoplay = std::make_unique<Autoplay>(s, randomU32());
    Director::instance().setFrameHook([] {
        if (g_autoplay) g_autoplay->frame();
    });
    // A run that cannot go on (screenshots or a trace that cannot be written) ends with its
    // one line.
    if (!quitRequested()) logf(LogLevel::Info, kTag, "playing %d game(s)", s.games);
}

void Autoplay::installIfAsked() {
    const LaunchOptions& options = LaunchOptions::instance();
    if (!options.has("autoplay")) return;
    std::string games = options.get("games");
    install(games.empty() ? 1 : std::atoi(games.c_str()));
}

Autoplay* Autoplay::current() {
    return g_autoplay.get();
}

Autoplay::Autoplay(const Settings& settings, uint32_t seed)
    : m_moves(settings.shotsDir, seed, settings.games) {}

void Autoplay::enterScene(const std::string& name) {
    const autoplay::ScenePlayers::Entry* previous = m_entry;
    m_entry = &m_players.forScene(name);
    // The visit is reset and old touches dropped before the player's enter() runs.
    m_moves.enterScene(name, m_entry->player);
    m_entry->player->enter();
    m_watchdog.sceneEntered(m_moves.now);
    using Role = autoplay::ScenePlayers::Role;
    // Only home reached straight from the end scene counts; the first arrival at home does not.
    if (m_entry->role == Role::Home && previous && previous->role == Role::End) {
        ++m_moves.gamesFinished;
        m_moves.shots.stop();
        logf(LogLevel::Info, kTag, "game %d done", m_moves.gamesFinished);
    }
}

void Autoplay::frame() {
    Director& d = Director::instance();
    autoplay::Moves& m = m_moves;
    m.setTime(d.time());
    Scene* s = d.getRunningScene();
    if (!s) return;
    if (!m_entry || s->getName() != m.visit.scene) enterScene(s->getName());
    // Comes before the early returns, so transitions and idle waits are watched too.
    m_watchdog.watch(m.now, m.visit.scene, m.waitingFor);
    if (d.isTransitionRunning()) return;
    if (m.finger.busy()) {
        m.finger.flushDue();
        return;
    }
    // Ahead of the idle check: a press glides for 0.6 s but idles for 0.8 s, and the held finger
    // must be dealt with once the glide is handed over.
    if (m.visit.hold.kind != autoplay::Hold::None) {
        m.holdFinger();
        m.finger.flushDue();
        return;
    }
    if (m.handlePopups()) {
        m.finger.flushDue();
        return;
    }
    if (m.now < m.visit.idleUntil) return;
    m_entry->player->play(m);
    m.finger.flushDue();
}

} // namespace ck
