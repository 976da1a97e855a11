#pragma once
#include "engine/base/Math.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ck {
class Node;
class Scene;
} // namespace ck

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
    struct Settings {
        int games = 1;
        /// Where to save screenshots of the first game (empty: none).
        std::string shotsDir;
    };

    /// Installs the autoplayer as the director's frame hook (`--autoplay`, `--games N`); the
    /// launch option "shots-dir" names the screenshot folder.
    static void install(int games);
    static void install(const Settings& settings);
    static Autoplay* current();

    Autoplay(const Settings& settings, uint32_t seed);
    /// One look at the screen and, maybe, the next bit of input.
    void frame();
    int gamesFinished() const { return m_gamesFinished; }
    /// The screenshots saved so far (file names inside the shots folder).
    const std::vector<std::string>& shotsTaken() const { return m_shots; }

    /// Watches the pointing hand. A glide of at least half a second that ends in a jump back
    /// is a hint from its start to its target; a hand that stays put and blinks asks for a tap.
    struct HandWatcher {
        enum Result { None, Glide, Blink };
        bool seen = false;
        bool gliding = false;
        bool jumped = false;
        ck::Vec2 last, glideStart;
        double glideSince = 0;
        double firstSeen = 0;
        double stillSince = 0;
        bool lastVisible = true;
        int toggles = 0;
        ck::Vec2 minPos, maxPos;
        void reset() { *this = HandWatcher(); }
        /// `from` and `to` are set for a glide, `from` for a blink.
        Result update(ck::Vec2 p, bool visible, double now, ck::Vec2& from, ck::Vec2& to);
        /// Swaying left and right without ever jumping for `seconds`: a stir.
        bool swaying(double now, double seconds) const;
    };

private:
    struct Event {
        double at;
        enum Kind { Down, Move, Up } kind;
        ck::Vec2 point;
    };
    /// A finger held down after a drag: on the mixer until the pass ends, or on the spoon.
    struct Hold {
        enum Kind { None, Decide, Mix, Stir } kind = None;
        ck::Vec2 point;
        float left = 0, right = 0;
        int moves = 0;
        /// The finger has gone on from the hand's end point onto the hint circle.
        bool onCircle = false;
    };
    /// A drag that was asked for by the hand, kept so it can be repeated when the scene later
    /// shows the same object again without a hint.
    struct Remembered {
        std::string object;
        ck::Vec2 objectAt, from, to;
    };
    /// What the autoplayer decided for one glass layer of the dessert.
    struct ToppingPlan {
        int layer = 0;
        bool wantPage2 = false;
        int wanted = 1;
        int taps = 0;
        int lastChoice = 0;
        int retries = 0;
        double seenAt = 0;
        double lastTapAt = 0;
    };

    void enterScene(const std::string& name);
    bool busy() const { return !m_events.empty(); }
    void flushDue();
    void tap(ck::Vec2 p, double after = 0);
    /// Down at `a`, moves to `b`; the finger stays down (see `Hold::Decide`).
    void press(ck::Vec2 a, ck::Vec2 b, double seconds, int steps);
    void drag(ck::Vec2 a, ck::Vec2 b, double seconds, int steps = 15, double after = 0);
    void acted(double idle);

    // --- Looking at the screen ----------------------------------------------------------------
    ck::Node* layer() const;
    ck::Node* node(const std::string& name) const;
    bool worldPos(const std::string& name, ck::Vec2& out) const;
    static ck::Vec2 worldPos(const ck::Node* n);
    static ck::Rect worldBox(const ck::Node* n);
    /// Visible with every ancestor.
    static bool shown(const ck::Node* n);
    static bool onScreen(ck::Vec2 p);
    bool visible(const std::string& name) const;
    /// Where a finger goes for the hand at `handCentre`: on its fingertip, or on its middle
    /// when that is the one over the smaller thing (a child touches what the hand points at).
    ck::Vec2 touchPointFor(ck::Vec2 handCentre, bool preferTip) const;
    ck::Vec2 fingertip(ck::Vec2 handCentre) const;
    /// The smallest object on screen under `p` (area; 0 when none) and its name.
    float objectUnder(ck::Vec2 p, std::string* name = nullptr) const;
    /// A coarse digest of the scene (images, visibility, opacity, where things rest).
    uint64_t fingerprint() const;

    // --- Playing ------------------------------------------------------------------------------
    bool handlePopups();
    /// Taps the next button when it shows (again after a while if the tap did not take).
    bool nextButton();
    /// Follows the hand's hint: a drag for a glide, a tap for a blink.
    bool followHand();
    /// Repeats a remembered drag when its object is back where it was and no hint comes.
    bool repeatRemembered();
    /// Level 5 between hints (or entered part-way): a dish or bowl waiting on the table goes
    /// to the glass, where the circle shows.
    bool carryToGlass();
    void holdFinger();

    void playMainScreen();
    void playLevel1();
    void playLevel4();
    bool playLevel5Panel();
    void playLevel();
    void playEndScene();

    // --- Screenshots and the watchdog ---------------------------------------------------------
    void shoot(const std::string& label);
    void watch();

    Settings m_settings;
    std::mt19937 m_rng;
    int m_gamesFinished = 0;
    std::string m_scene;
    std::string m_previousScene;
    double m_sceneSince = 0;
    double m_now = 0;
    double m_idleUntil = 0;
    double m_lastActionAt = 0;
    double m_handLastSeen = 0;
    double m_nextTappedAt = -1;
    HandWatcher m_hand;
    Hold m_hold;
    std::deque<Event> m_events;
    std::string m_lastHintKey;
    int m_hintAttempts = 0;
    std::vector<Remembered> m_remembered;
    double m_lastRepeatAt = 0;
    ToppingPlan m_plan;
    double m_finalViewSince = -1;
    ck::Vec2 m_photoButtonLast;
    double m_homeTappedAt = -1;
    int m_mixMovesTotal = 0;
    double m_bakingSince = -1;
    double m_nextPopupCheck = 0;
    double m_popupSince = -1;

    std::string m_waitingFor = "the game to start";
    uint64_t m_lastFingerprint = 0;
    double m_lastProgressAt = 0;
    double m_nextWatchAt = 0;
    bool m_stallReported = false;

    std::set<std::string> m_shotLabels;
    std::vector<std::string> m_shots;
    int m_shotNumber = 0;
};
