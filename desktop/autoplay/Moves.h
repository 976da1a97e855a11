#pragma once
#include "desktop/autoplay/Finger.h"
#include "desktop/autoplay/HandWatcher.h"
#include "desktop/autoplay/Screenshots.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ck::autoplay {

class ScenePlayer;

/// A finger held down after a drag: on the mixer until the pass ends, or on the spoon.
struct Hold {
    enum Kind { None, Decide, Mix, Stir } kind = None;
    Vec2 point;
    float left = 0, right = 0;
    int moves = 0;
    /// The finger has gone on from the hand's end point onto the hint circle.
    bool onCircle = false;
};

/// A drag that was asked for by the hand, kept so it can be repeated when the scene later
/// shows the same object again without a hint.
struct Remembered {
    std::string object;
    Vec2 objectAt, from, to;
};

/// What the autoplayer knows about the scene it is in; each new scene starts a fresh one.
struct Visit {
    Visit() = default;
    /// Entered `scene` at `now`: nothing done yet, no hand seen yet.
    Visit(std::string name, double now)
        : scene(std::move(name)), since(now), lastActionAt(now), handLastSeen(now) {}

    std::string scene;
    double since = 0;
    double idleUntil = 0;
    double lastActionAt = 0;
    double handLastSeen = 0;
    double nextTappedAt = -1;
    HandWatcher hand;
    Hold hold;
    std::string lastHintKey;
    int hintAttempts = 0;
    std::vector<Remembered> remembered;
    double lastRepeatAt = 0;
    int mixMovesTotal = 0;
};

/// What every scene's player plays with: the clock, the finger, the screenshots, the
/// autoplayer's own random choices, and the moves a child makes in any level (follow the
/// hand, try again what worked, keep the finger on the mixer, tap next, close a popup).
class Moves {
public:
    Moves(std::string shotsDir, uint32_t seed, int games);

    /// Starts a new frame at `now`.
    void setTime(double now);
    /// A new scene: a fresh visit, nothing planned, `player` answers for it.
    void enterScene(const std::string& name, ScenePlayer* player);

    /// Something was done: nothing more for `idle` seconds.
    void acted(double idle);
    /// Down at `a`, moves to `b`; the finger stays down (see `Hold::Decide`).
    void press(Vec2 a, Vec2 b, double seconds, int steps);
    void shoot(const std::string& label) { shots.shoot(label); }

    /// Closes the review prompt or a demo ad after a look; true while one is up.
    bool handlePopups();
    /// Taps the next button when it shows (again after a while if the tap did not take).
    bool nextButton();
    /// Follows the hand's hint: a drag for a glide, a tap for a blink.
    bool followHand();
    /// Repeats a remembered drag when its object is back where it was and no hint comes.
    bool repeatRemembered();
    /// No hand, no action and no repeat for a while: time to try something without a hint.
    bool quietForAWhile() const;
    /// Goes on with the finger that stays down after a press.
    void holdFinger();

    double now = 0;
    /// What the autoplayer waits for, for the watchdog's log line.
    std::string waitingFor = "the game to start";
    Finger finger;
    Screenshots shots;
    std::mt19937 rng;
    const int gamesWanted;
    int gamesFinished = 0;
    Visit visit;

private:
    ScenePlayer* m_player = nullptr;
    double m_nextPopupCheck = 0;
    double m_popupSince = -1;
};

} // namespace ck::autoplay
