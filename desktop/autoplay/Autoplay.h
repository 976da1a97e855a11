#pragma once
#include "desktop/autoplay/HandWatcher.h"
#include "desktop/autoplay/Moves.h"
#include "desktop/autoplay/ScenePlayers.h"
#include "desktop/autoplay/Watchdog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ck {

/// The game playing itself the way a child would, from what is on screen: it waits for the
/// pointing hand and drags from where the hand starts to where it goes, stirs, mixes, swipes
/// the cuts, taps what blinks, picks toppings, presses the buttons and goes home at the end.
/// It plays `games` games in a row and then asks the runner to quit. Input goes through the
/// engine's input queue like a finger's, one frame at a time.
///
/// Its own choices (which topping, which page, whether to change its mind) come from a
/// generator of its own, seeded once from the game's shared generator at install: a run is the
/// same for a seed, and the autoplayer's choices never shift the game's own random draws.
class Autoplay {
public:
    using HandWatcher = autoplay::HandWatcher;

    struct Settings {
        int games = 1;
        /// Where to save screenshots of the first game (empty: none).
        std::string shotsDir;
    };

    /// Installs the autoplayer as the director's frame hook (`--autoplay`, `--games N`); the
    /// launch option "shots-dir" names the screenshot folder.
    static void install(int games);
    static void install(const Settings& settings);
    /// What the boot does after the launch: installs the autoplayer when the launch options
    /// ask for it ("autoplay", "games").
    static void installIfAsked();
    static Autoplay* current();

    Autoplay(const Settings& settings, uint32_t seed);
    /// One look at the screen and, maybe, the next bit of input.
    void frame();
    int gamesFinished() const { return m_moves.gamesFinished; }
    /// The screenshots saved so far (file names inside the shots folder).
    const std::vector<std::string>& shotsTaken() const { return m_moves.shots.taken(); }

private:
    void enterScene(const std::string& name);

    autoplay::Moves m_moves;
    autoplay::Watchdog m_watchdog;
    autoplay::ScenePlayers m_players;
    const autoplay::ScenePlayers::Entry* m_entry = nullptr;
};

} // namespace ck
