/*
 * Plays the game by itself: a hook called each frame reads the running scene's nodes by name,
 * place and picture, chooses a move and queues touches into the Director as a finger would. A
 * frame first handles a change of scene and the stall watch, then waiting touches, a finger held
 * down, popups and last the scene's own routine; a stage that has work usually ends the frame.
 * Gestures are written as timed events in one queue. In most levels the pointing hand is the
 * guide, its motion being read as a glide, a blink or a sway. Times are Director seconds.
 */
#include "app/Autoplay.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/RunControl.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

using namespace ck;

namespace {
// Null until install has run; the frame hook tests it before use.
std::unique_ptr<Autoplay> g_autoplay;
constexpr const char* kTag = "AUTOPLAY";
// Farther than the hand glides in one frame: the loop jumped back to its start.
constexpr float kJump = 40;
// One finger id serves every gesture, so a Down has to be matched by its Up before the next
// gesture begins.
constexpr int kFinger = 0;
constexpr double kFrame = 1.0 / 60;
// Where the fingertip of "hand_indigation.png" (150 × 170) lies from its middle, in image
// pixels (y up), a little inside the finger.
constexpr float kTipX = -43, kTipY = 60;
// Nodes parked out of play sit beyond this (the levels park at 9000 and more).
constexpr float kFar = 3000;
// A scene that shows nothing new for this long has stalled.
constexpr double kStallSeconds = 30;
// Four times the stall time: the error is logged after 30 s without change, and the run is ended
// after 120 s.
constexpr double kGiveUpSeconds = 120;
// The hand has not come back for this long: a child tries again what worked before.
constexpr double kRepeatAfter = 3.0;
// Mixing is one step a frame; a pass needs a few hundred.
constexpr int kMaxMixMoves = 2000;
// Bounds one stirring, so a progress bar that stays on screen cannot keep the finger down for
// ever.
constexpr int kMaxStirMoves = 200;

// A string shorter than the prefix compares unequal, so no length check is needed.
bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The chrome and the scenery a child does not pick up.
bool isScenery(const std::string& name) {
    // Unnamed nodes count as scenery too, because a carried object is looked up again by its name
    // later.
    return name.empty() || name == "background" || name == "hintHand" || name == "hintCircle" ||
           name == "bannerBandMarker" || name == "shelf" || startsWith(name, "itemPanel") ||
           name == "mixProbe";
}

// Folds one value into the running hash. The shifts of h make the result depend on order, so the
// same values fed in another sequence give a different fingerprint.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// Xor with a byte, then multiply, in the manner of FNV-1a. The unsigned char keeps bytes above 127
// from being sign-extended into the upper bits.
uint64_t hashText(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

} // namespace

// --- Installation ---------------------------------------------------------------------------

void Autoplay::install(int games) {
    Settings s;
    s.games = games;
    // An empty folder name turns screenshots off; shoot then returns at once.
    s.shotsDir = LaunchOptions::instance().get("shots-dir");
    install(s);
}

void Autoplay::install(const Settings& settings) {
    Settings s = settings;
    // With 0 games the first arrival on the main screen would already count as the end of the run.
    if (s.games < 1) s.games = 1;
    // One draw from the shared generator fixes the autoplayer's own stream for this seed.
    g_autoplay = std::make_unique<Autoplay>(s, randomU32());
    // The hook captures nothing and finds the player through g_autoplay, so a second install
    // replaces the player without leaving the hook a dangling pointer.
    Director::instance().setFrameHook([] {
        if (g_autoplay) g_autoplay->frame();
    });
    logf(LogLevel::Info, kTag, "playing %d game(s)", s.games);
}

Autoplay* Autoplay::current() {
    return g_autoplay.get();
}

Autoplay::Autoplay(const Settings& settings, uint32_t seed) : m_settings(settings), m_rng(seed) {
    if (!m_settings.shotsDir.empty()) {
        // The error_code overload reports failure without throwing. A failure clears the folder
        // below, so the game is still played, just without pictures.
        std::error_code ec;
        std::filesystem::create_directories(m_settings.shotsDir, ec);
        if (ec) {
            logf(LogLevel::Error, kTag, "[%s] cannot make the screenshot folder: %s",
                 m_settings.shotsDir.c_str(), ec.message().c_str());
            m_settings.shotsDir.clear();
        }
    }
}

// --- The hand ---------------------------------------------------------------------------------

Autoplay::HandWatcher::Result Autoplay::HandWatcher::update(Vec2 p, bool visible, double now,
                                                            Vec2& from, Vec2& to) {
    // The first sample only sets the baseline, since jumps and visibility changes need an earlier
    // sample to compare with.
    if (!seen) {
        seen = true;
        last = minPos = maxPos = p;
        firstSeen = stillSince = now;
        lastVisible = visible;
        return None;
    }
    // The box of every place the hand has been since the last reset; swaying and the width of the
    // stirring are taken from it.
    minPos = {std::min(minPos.x, p.x), std::min(minPos.y, p.y)};
    maxPos = {std::max(maxPos.x, p.x), std::max(maxPos.y, p.y)};
    float moved = (p - last).length();
    Result result = None;
    // A jump both ends one glide and starts the next, so a glide is reported only at the second
    // jump, when its start is known. Example: the hand jumps to (300, 200) at 1.0 s, glides to
    // (600, 300) and jumps back at 2.2 s; that gives from (300, 200) and to (600, 300). Stretches
    // of 0.5 s or less are not reported.
    if (moved > kJump) {
        jumped = true;
        if (gliding && now - glideSince > 0.5) {
            from = glideStart;
            to = last;
            result = Glide;
        }
        gliding = true;
        glideStart = p;
        glideSince = now;
    }
    // Movement restarts both the rest clock and the count of visibility changes, so a blink is
    // recognised only on a hand that stays put.
    if (moved > 0.5f) {
        stillSince = now;
        toggles = 0;
    }
    if (visible != lastVisible) ++toggles;
    lastVisible = visible;
    last = p;
    // Two changes of visibility, such as off and on again, plus a full second at rest make a
    // blink. A glide found in the same sample goes first.
    if (result == None && toggles >= 2 && now - stillSince >= 1.0) {
        from = p;
        result = Blink;
    }
    return result;
}

// One jump rules out a sway until the next reset, because a hand that jumps back is showing a
// glide. The path must also be more than 30 points wide.
bool Autoplay::HandWatcher::swaying(double now, double seconds) const {
    return seen && !jumped && now - firstSeen > seconds && maxPos.x - minPos.x > 30;
}

// --- Looking at the screen --------------------------------------------------------------------

Node* Autoplay::layer() const {
    // Takes the first child of the scene as the game layer; null when there is no scene or it is
    // empty.
    Scene* s = Director::instance().getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return s->getChildren().front();
}

Node* Autoplay::node(const std::string& name) const {
    Scene* s = Director::instance().getRunningScene();
    if (!s) return nullptr;
    // Searches child by child, so when a name occurs twice the match under the earlier child wins.
    for (Node* child : s->getChildren())
        if (Node* hit = child->findByName(name)) return hit;
    return nullptr;
}

// A position is given in the parent's space, so the parent converts it; a node without a parent
// needs no conversion.
Vec2 Autoplay::worldPos(const Node* n) {
    if (!n->getParent()) return n->getPosition();
    return n->getParent()->convertToWorldSpace(n->getPosition());
}

// Leaves out untouched when the name is not found.
bool Autoplay::worldPos(const std::string& name, Vec2& out) const {
    Node* n = node(name);
    if (!n) return false;
    out = worldPos(n);
    return true;
}

Rect Autoplay::worldBox(const Node* n) {
    Size s = n->getContentSize();
    return n->nodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

// A visible node under a hidden parent is not shown, so the whole chain of parents is checked.
// Null would pass as shown, which is why callers test the node first.
bool Autoplay::shown(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The 1136 by 640 design area with a margin of 60 on every side, so a node just over the edge
// still counts.
bool Autoplay::onScreen(Vec2 p) {
    return p.x > -60 && p.x < 1196 && p.y > -60 && p.y < 700;
}

// Opacity is not looked at: a node faded to nothing still counts as visible here.
bool Autoplay::visible(const std::string& name) const {
    Node* n = node(name);
    return n && shown(n) && onScreen(worldPos(n));
}

// Without a hand in the scene a scale of 0.7 is assumed. At that scale the tip lies 43 × 0.7 =
// 30.1 to the left of the middle and 60 × 0.7 = 42 above it.
Vec2 Autoplay::fingertip(Vec2 handCentre) const {
    Node* hand = node("hintHand");
    float sx = hand ? hand->getScaleX() : 0.7f, sy = hand ? hand->getScaleY() : 0.7f;
    return handCentre + Vec2(kTipX * sx, kTipY * sy);
}

// Returns the area of the smallest pictured object whose box holds p, or 0 when there is none;
// name is written only on a hit. The smallest wins because a small thing lying on a large one
// would otherwise be hidden by it.
float Autoplay::objectUnder(Vec2 p, std::string* name) const {
    Node* root = layer();
    if (!root) return 0;
    float best = 0;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // A hidden node ends the walk down its branch. Scenery is skipped only after its children
        // are stacked, so an object inside a panel is still found.
        if (!n->isVisible()) continue;
        for (Node* c : n->getChildren())
            stack.push_back(c);
        if (n == root || isScenery(n->getName()) || n->getOpacity() == 0) continue;
        const std::string* image = n->imageName();
        if (!image || image->empty()) continue;
        Rect box = worldBox(n);
        float area = box.size.width * box.size.height;
        if (area <= 0 || !box.containsPoint(p)) continue;
        if (best == 0 || area < best) {
            best = area;
            if (name) *name = n->getName();
        }
    }
    return best;
}

Vec2 Autoplay::touchPointFor(Vec2 handCentre, bool preferTip) const {
    Vec2 tip = fingertip(handCentre);
    float tipArea = objectUnder(tip), centreArea = objectUnder(handCentre);
    // The point over the smaller object is the one the hand points at.
    bool tipWins = tipArea > 0 && (centreArea == 0 || tipArea <= centreArea);
    // Over empty table on both points the fingertip is the first choice.
    if (tipArea == 0 && centreArea == 0) tipWins = true;
    // The flip gives followHand a second place to touch. Example: the tip over an area of 4000 and
    // the middle over one of 90000 gives the tip, and with preferTip false the middle.
    if (!preferTip) tipWins = !tipWins;
    return tipWins ? tip : handCentre;
}

// Boils the scene down to one number that watch compares with the last one; any difference counts
// as progress.
uint64_t Autoplay::fingerprint() const {
    Scene* s = Director::instance().getRunningScene();
    if (!s) return 0;
    uint64_t h = hashText(s->getName());
    std::vector<Node*> stack{s};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        const std::string& name = n->getName();
        // The hint's own motion, particles and snow move for ever: they are no progress.
        if (name == "hintHand" || name == "hintCircle" || dynamic_cast<ParticleSystem*>(n))
            continue;
        for (Node* c : n->getChildren())
            stack.push_back(c);
        Vec2 p = n->getPosition();
        // A parked node adds its name, visibility and opacity but not its place, so moving about
        // out of play is no progress.
        bool parked = std::abs(p.x) > kFar || std::abs(p.y) > kFar;
        h = mix(h, hashText(name));
        h = mix(h,
                (n->isVisible() ? 1u : 0u) | (parked ? 2u : 0u) | (uint64_t(n->getOpacity()) << 8));
        if (parked) continue;
        if (const std::string* image = n->imageName()) h = mix(h, hashText(*image));
        // Places count in cells of 4 points: x of 100 and 103 both fall in cell 25, while 104
        // falls in 26. Trembling within a cell therefore does not hide a stall.
        h = mix(h, uint64_t(int64_t(std::floor(p.x / 4))) * 31 +
                       uint64_t(int64_t(std::floor(p.y / 4))));
        h = mix(h, uint64_t(n->getTag() + 1000));
    }
    return h;
}

// --- Input ------------------------------------------------------------------------------------

void Autoplay::tap(Vec2 p, double after) {
    // The finger stays down for 1/30 s, about two frames at 60 frames a second, so Down and Up do
    // not fall into the same frame.
    m_events.push_back({m_now + after, Event::Down, p});
    m_events.push_back({m_now + after + 1.0 / 30, Event::Up, p});
}

// Queues a whole stroke, lift included. With 0.3 s and 10 steps a move falls every 0.03 s, and the
// lift follows one frame after the last, at about 0.317 s.
void Autoplay::drag(Vec2 a, Vec2 b, double seconds, int steps, double after) {
    double t0 = m_now + after;
    m_events.push_back({t0, Event::Down, a});
    for (int i = 1; i <= steps; ++i)
        m_events.push_back(
            {t0 + seconds * i / steps, Event::Move, a + (b - a) * (float(i) / steps)});
    m_events.push_back({t0 + seconds + kFrame, Event::Up, b});
}

// Unlike drag it queues no lift: the finger stays down at b, and holdFinger then decides whether
// to mix, carry on or let go.
void Autoplay::press(Vec2 a, Vec2 b, double seconds, int steps) {
    m_events.push_back({m_now, Event::Down, a});
    for (int i = 1; i <= steps; ++i)
        m_events.push_back(
            {m_now + seconds * i / steps, Event::Move, a + (b - a) * (float(i) / steps)});
    m_hold = Hold{};
    m_hold.kind = Hold::Decide;
    m_hold.point = b;
}

// Sets the pause before the next decision and the time that the repeat rules measure from. A later
// call replaces the pause, it does not add to it.
void Autoplay::acted(double idle) {
    m_lastActionAt = m_now;
    m_idleUntil = m_now + idle;
}

// Stops at the first event that is not yet due, so events have to be pushed in the order of their
// times.
void Autoplay::flushDue() {
    Director& d = Director::instance();
    // The small slack keeps a rounding error in the added times from delaying a touch by a frame.
    while (!m_events.empty() && m_events.front().at <= m_now + 1e-9) {
        Event e = m_events.front();
        m_events.pop_front();
        switch (e.kind) {
        case Event::Down:
            d.queueTouchBegan(kFinger, e.point);
            break;
        case Event::Move:
            d.queueTouchMoved(kFinger, e.point);
            break;
        case Event::Up:
            d.queueTouchEnded(kFinger, e.point);
            break;
        }
    }
}

// Steers a finger that is already down. Decide leads to a mixing pass, to one trip to the hint
// circle, or to letting go; Mix and Stir move on until they see their end or reach their limit.
void Autoplay::holdFinger() {
    Hold& h = m_hold;
    // Each way out of a hold in this method goes through here, so the lift is queued once and the
    // hold is cleared with it.
    auto letGo = [&](Vec2 at) {
        m_events.push_back({m_now, Event::Up, at});
        h.kind = Hold::None;
        acted(0.5);
    };
    switch (h.kind) {
    case Hold::Decide: {
        // A mixer in the bowl means the finger stays on it until the pass ends.
        Node* mixer = node("mixer");
        if (mixer && shown(mixer) && onScreen(worldPos(mixer))) {
            h.kind = Hold::Mix;
            // The pass swings 35 points to either side of where the finger arrived.
            h.left = h.point.x - 35;
            h.right = h.point.x + 35;
            h.moves = 0;
            m_waitingFor = "the mixing pass to end";
            return;
        }
        // Still carrying something and the circle shows where it goes: on to its middle.
        Node* circle = node("hintCircle");
        // onCircle allows this trip only once. The hold stays at Decide, so after the 0.25 s of
        // moves the next look either finds a mixer or lets go on the circle.
        if (!h.onCircle && circle && shown(circle) && onScreen(worldPos(circle))) {
            Vec2 c = worldPos(circle);
            h.onCircle = true;
            for (int i = 1; i <= 8; ++i)
                m_events.push_back(
                    {m_now + 0.25 * i / 8, Event::Move, h.point + (c - h.point) * (i / 8.0f)});
            h.point = c;
            return;
        }
        letGo(h.point);
        return;
    }
    case Hold::Mix: {
        Node* mixer = node("mixer");
        // Visibility is not asked here, unlike at the start: a mixer that is hidden for a moment
        // does not end the pass, one that is gone or parked does.
        if (!mixer || !onScreen(worldPos(mixer)) || h.moves >= kMaxMixMoves) {
            if (h.moves >= kMaxMixMoves)
                logf(LogLevel::Warning, kTag, "[%s] the mixer never finished after %d moves",
                     m_scene.c_str(), h.moves);
            letGo(h.point);
            return;
        }
        // Round and round in the bowl, one small move a frame.
        int phase = h.moves % 40;
        // A triangle wave over 40 moves: move 10 gives 0.5, move 20 gives 1 and move 30 is back at
        // 0.5. The height switches between 8 below and 8 above every 5 moves, which turns the line
        // into a rough loop.
        float t = phase < 20 ? phase / 20.0f : (40 - phase) / 20.0f;
        Vec2 p{h.left + (h.right - h.left) * t, h.point.y + ((h.moves / 5) % 2 ? 8.0f : -8.0f)};
        m_events.push_back({m_now, Event::Move, p});
        ++h.moves;
        // h.moves starts again with every pass, while this count runs on until the next scene, so
        // the picture at 150 is also reached when the mixing is split into short passes.
        ++m_mixMovesTotal;
        if (m_scene == "level_2" && m_mixMovesTotal == 150) shoot("level_2-mixing");
        return;
    }
    case Hold::Stir: {
        Node* frame = node("progressFrame");
        // A missing bar is ignored until three moves are made, which gives it time to appear after
        // the spoon is taken.
        bool barGone = h.moves > 2 && (!frame || !frame->isVisible());
        if (barGone || visible("nextButton") || h.moves >= kMaxStirMoves) {
            letGo(h.point);
            return;
        }
        // Even moves go to the left end and odd ones to the right, so every event crosses the full
        // width.
        Vec2 p{h.moves % 2 == 0 ? h.left : h.right, h.point.y};
        m_events.push_back({m_now + 1.0 / 30, Event::Move, p});
        ++h.moves;
        if (h.moves == 12) shoot("level_1-stirring");
        return;
    }
    case Hold::None:
        return;
    }
}

// --- The frame --------------------------------------------------------------------------------

void Autoplay::enterScene(const std::string& name) {
    // Drops all that belongs to the scene being left: its remembered places mean nothing in the
    // new one, and touches still queued were aimed at nodes that are gone.
    m_previousScene = m_scene;
    m_scene = name;
    m_sceneSince = m_now;
    m_idleUntil = 0;
    m_lastActionAt = m_now;
    m_handLastSeen = m_now;
    // A negative time means not yet; 0 would not do, as it can be a real Director time.
    m_nextTappedAt = -1;
    m_hand.reset();
    m_hold = Hold{};
    m_events.clear();
    m_lastHintKey.clear();
    m_hintAttempts = 0;
    m_remembered.clear();
    m_lastRepeatAt = 0;
    m_plan = ToppingPlan{};
    m_finalViewSince = -1;
    m_homeTappedAt = -1;
    m_mixMovesTotal = 0;
    m_bakingSince = -1;
    m_lastProgressAt = m_now;
    m_stallReported = false;
    // Only the way from the end scene back to the main screen counts as a finished game, so the
    // first arrival from the splash does not.
    if (name == "Main_Screen" && m_previousScene == "Game_Over_Scean") {
        ++m_gamesFinished;
        logf(LogLevel::Info, kTag, "game %d done", m_gamesFinished);
    }
}

void Autoplay::frame() {
    Director& d = Director::instance();
    m_now = d.time();
    Scene* s = d.getRunningScene();
    if (!s) return;
    if (s->getName() != m_scene) enterScene(s->getName());
    // Runs ahead of the early returns below, so a transition that never ends is noticed as a stall
    // too.
    watch();
    if (d.isTransitionRunning()) return;
    // Only touches that are due go out here; no new decision is taken in the middle of a gesture.
    if (busy()) {
        flushDue();
        return;
    }
    if (m_hold.kind != Hold::None) {
        holdFinger();
        flushDue();
        return;
    }
    // Comes before the pause check because a popup covers the scene whatever the level is waiting
    // for; handlePopups looks at the pause itself before it taps.
    if (handlePopups()) {
        flushDue();
        return;
    }
    if (m_now < m_idleUntil) return;

    if (m_scene == "SplashScreen") {
        m_waitingFor = "the splash to end";
        if (m_now - m_sceneSince >= 2.0) shoot("splash");
    } else if (m_scene == "Main_Screen") {
        playMainScreen();
    } else if (m_scene == "level_1") {
        playLevel1();
    } else if (m_scene == "level_4") {
        playLevel4();
    } else if (m_scene == "Game_Over_Scean") {
        playEndScene();
    } else {
        playLevel();
    }
    flushDue();
}

void Autoplay::watch() {
    if (m_now < m_nextWatchAt) return;
    m_nextWatchAt = m_now + 0.25;
    uint64_t f = fingerprint();
    // Any change also rearms the stall report, so each new stall is logged once and not on every
    // look.
    if (f != m_lastFingerprint) {
        m_lastFingerprint = f;
        m_lastProgressAt = m_now;
        m_stallReported = false;
        return;
    }
    double idle = m_now - m_lastProgressAt;
    if (!m_stallReported && idle >= kStallSeconds) {
        m_stallReported = true;
        logf(LogLevel::Error, kTag, "[%s] nothing has happened for %.0f s: waiting for %s",
             m_scene.c_str(), idle, m_waitingFor.c_str());
    }
    // A run nobody watches (headless) must not go on for ever.
    if (idle >= kGiveUpSeconds && !quitRequested()) {
        logf(LogLevel::Error, kTag, "[%s] giving up after %.0f s without progress", m_scene.c_str(),
             idle);
        requestQuit();
    }
}

// True means a popup is up and the scene below must be left alone, even on frames where nothing is
// tapped.
bool Autoplay::handlePopups() {
    // Looking for them walks the whole scene: a few times a second is enough.
    if (m_now < m_nextPopupCheck) return false;
    Node* prompt = node("RatePopup");
    Node* ad = node("demoAdFull");
    if (ad && !shown(ad)) ad = nullptr;
    if (!prompt && !ad) {
        m_popupSince = -1;
        m_nextPopupCheck = m_now + 0.2;
        return false;
    }
    // A child looks at what came up for a moment, then closes it.
    if (m_popupSince < 0) m_popupSince = m_now;
    if (m_now - m_popupSince < 1.0 || m_now < m_idleUntil) return true;
    if (prompt) {
        m_waitingFor = "the review prompt to close";
        Node* close = prompt->findByName("closeButton");
        // A button with an action still running may be on the move, so the tap waits until it
        // rests.
        if (close && close->runningActionCount() == 0) {
            tap(worldPos(close));
            acted(1.0);
        }
        return true;
    }
    // A full-screen demo ad takes every touch; a tap closes it.
    m_waitingFor = "the demo ad to close";
    Rect box = worldBox(ad);
    Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    // An ad node without a size gets the tap in the middle of the 1136 by 640 design area.
    tap(box.size.width > 0 ? centre : Vec2(568, 320));
    acted(1.0);
    return true;
}

// --- Scenes -----------------------------------------------------------------------------------

void Autoplay::playMainScreen() {
    if (m_gamesFinished >= m_settings.games) {
        logf(LogLevel::Info, kTag, "finished %d game(s)", m_gamesFinished);
        requestQuit();
        m_waitingFor = "the run to end";
        // Pushed so far ahead that no later frame plays on while the quit takes effect.
        m_idleUntil = m_now + 1e9;
        return;
    }
    m_waitingFor = "the play button to take";
    // Let the entrance settle before pressing play, like a child watching the title bounce.
    if (m_now - m_sceneSince < 3.0) return;
    shoot("main-screen");
    Vec2 p;
    if (worldPos("playButton", p)) tap(p);
    // The pause is set even when the button was not found, so the search is repeated every 2 s.
    acted(2.0);
}

// True as long as the button is on show, also while waiting for a tap to take, so callers try
// nothing else in a level that is ready to end.
bool Autoplay::nextButton() {
    if (!visible("nextButton")) return false;
    m_waitingFor = "the next button to take";
    // A tap that did not take (the scene is still here) is tried again.
    if (m_nextTappedAt >= 0 && m_now - m_nextTappedAt < 2.0) return true;
    Vec2 p;
    if (!worldPos("nextButton", p)) return false;
    m_nextTappedAt = m_now;
    tap(p);
    acted(0.5);
    return true;
}

// True only when a gesture was started. A hand that is missing, at rest or parked gives no hint,
// and the watcher is reset so that its old path is not joined to the next hint.
bool Autoplay::followHand() {
    Node* hand = node("hintHand");
    if (!hand || hand->runningActionCount() == 0 || !onScreen(worldPos(hand))) {
        m_hand.reset();
        return false;
    }
    m_handLastSeen = m_now;
    m_waitingFor = "the pointing hand to finish its hint";
    Vec2 p = worldPos(hand);
    Vec2 from, to;
    HandWatcher::Result seen = m_hand.update(p, hand->isVisible(), m_now, from, to);

    // A glide would normally show its jump within this time; 2.2 s without one is taken as a sway.
    if (seen == HandWatcher::None && m_hand.swaying(m_now, 2.2)) {
        // The hand sways left and right without jumping: it asks for stirring. Take the spoon
        // where the hand sways and swing across the whole sway.
        Vec2 middle{(m_hand.minPos.x + m_hand.maxPos.x) / 2, p.y};
        m_events.push_back({m_now, Event::Down, middle});
        m_hold = Hold{};
        m_hold.kind = Hold::Stir;
        m_hold.point = middle;
        m_hold.left = m_hand.minPos.x - 30;
        m_hold.right = m_hand.maxPos.x;
        m_waitingFor = "the stirring to fill the bar";
        m_hand.reset();
        acted(0);
        return true;
    }
    if (seen == HandWatcher::None) return false;
    m_hand.reset();

    // Rounding to whole points lets the same hint compare equal when it is seen again, although
    // the samples differ by fractions.
    char key[96];
    std::snprintf(key, sizeof key, "%d %.0f %.0f %.0f %.0f", int(seen), from.x, from.y, to.x, to.y);
    if (m_lastHintKey == key) {
        ++m_hintAttempts;
    } else {
        m_lastHintKey = key;
        m_hintAttempts = 0;
    }
    // The same hint again means the last try did not take: touch the other way this time.
    bool smart = m_hintAttempts % 2 == 0;
    // Even attempts use the likelier touch point and odd ones the other; the warning comes at
    // repeats 4, 8, 12 and so on.
    if (m_hintAttempts > 0 && m_hintAttempts % 4 == 0)
        logf(LogLevel::Warning, kTag, "[%s] the hint from (%.0f, %.0f) was followed %d times",
             m_scene.c_str(), from.x, from.y, m_hintAttempts);

    Vec2 a = touchPointFor(from, smart);
    if (seen == HandWatcher::Blink) {
        tap(a);
        // The blink in this level may be the oven switch, so the time it has shown "on" is counted
        // afresh.
        if (m_scene == "level_3") m_bakingSince = -1;
        acted(0.8);
        return true;
    }
    // The target is the fingertip on even attempts and the hand's middle on odd ones, whichever
    // point was picked for the start.
    Vec2 b = smart ? fingertip(to) : to;
    std::string object;
    if (objectUnder(a, &object) > 0) {
        // What the finger carries is the whole thing on the table, not a piece inside it.
        Node* n = node(object);
        Node* top = layer();
        while (n && n->getParent() && n->getParent() != top)
            n = n->getParent();
        if (n) object = n->getName();
        Remembered r{object, n ? worldPos(n) : a, a, b};
        // One entry per object: the old one goes and the new one is added at the back, where
        // repeatRemembered looks first.
        m_remembered.erase(std::remove_if(m_remembered.begin(), m_remembered.end(),
                                          [&](const Remembered& o) { return o.object == object; }),
                           m_remembered.end());
        m_remembered.push_back(r);
    }
    // 18 moves in 0.6 s make one move every 1/30 s.
    press(a, b, 0.6, 18);
    acted(0.8);
    return true;
}

bool Autoplay::repeatRemembered() {
    // Three clocks must each have run for 3 s: since the hand was last seen, since the last action
    // and since the last repeat.
    if (m_now - m_handLastSeen < kRepeatAfter || m_now - m_lastActionAt < kRepeatAfter ||
        m_now - m_lastRepeatAt < kRepeatAfter)
        return false;
    for (auto it = m_remembered.rbegin(); it != m_remembered.rend(); ++it) {
        Node* n = node(it->object);
        if (!n || !shown(n) || n->getOpacity() == 0) continue;
        Vec2 at = worldPos(n);
        // Up to 30 points off still counts as back in place, and the grip is moved by the same
        // amount. Example: an object first at (200, 150) and now at (210, 150) turns a grip at
        // (190, 160) into (200, 160).
        if (!onScreen(at) || (at - it->objectAt).length() > 30) continue;
        // The object is back where it was taken from before, and no hand tells otherwise.
        Vec2 shift = at - it->objectAt;
        m_lastRepeatAt = m_now;
        m_waitingFor = "the " + it->object + " to go where it went before";
        press(it->from + shift, it->to, 0.6, 18);
        acted(0.8);
        return true;
    }
    return false;
}

void Autoplay::playLevel1() {
    if (nextButton()) return;
    if (m_now - m_sceneSince >= 3.5) shoot("level_1-start");
    m_waitingFor = "the pointing hand";
    if (followHand()) return;
    repeatRemembered();
}

// Needs no pointing hand: while an arrow is visible, one stroke runs from startGate to endGate,
// and another follows after 0.7 s if an arrow is still there.
void Autoplay::playLevel4() {
    if (nextButton()) return;
    if (m_now - m_sceneSince >= 3.5) shoot("level_4-start");
    m_waitingFor = "an arrow to cut along";
    if (!visible("arrow1") && !visible("arrow2")) return;
    Node* cake = node("cake");
    if (cake && cake->imageName() && *cake->imageName() == "plate_mix_main_7.png")
        shoot("level_4-cutting");
    Vec2 a, b;
    if (!worldPos("startGate", a) || !worldPos("endGate", b)) return;
    drag(a, b, 0.3, 10);
    acted(0.7);
}

void Autoplay::playLevel() {
    if (nextButton()) return;
    if (m_now - m_sceneSince >= 3.5) shoot(m_scene + "-start");
    if (m_scene == "level_3") {
        // Baking: the switch shows "on" for a while.
        Node* sw = node("ovenSwitch");
        bool on = sw && sw->imageName() && *sw->imageName() == "ovan_On.png";
        if (!on) {
            m_bakingSince = -1;
        } else if (m_bakingSince < 0) {
            // The picture waits until the switch has shown "on" for 2 s without a break.
            m_bakingSince = m_now;
        } else if (m_now - m_bakingSince >= 2.0) {
            shoot("level_3-baking");
        }
    }
    // The panel goes first; when it returns true, the hand and the remembered drags are left alone
    // for this frame.
    if (m_scene == "level_5" && playLevel5Panel()) return;
    m_waitingFor = "the pointing hand";
    if (followHand()) return;
    if (repeatRemembered()) return;
    if (m_scene == "level_5") carryToGlass();
}

// The last thing tried in level_5, when no hand points and no remembered drag fits: the dish, or
// else the bowl, goes to the hint circle, or to a fixed place if no circle is shown.
bool Autoplay::carryToGlass() {
    if (m_now - m_handLastSeen < kRepeatAfter || m_now - m_lastActionAt < kRepeatAfter ||
        m_now - m_lastRepeatAt < kRepeatAfter)
        return false;
    Vec2 glass{520, 405};
    if (Node* circle = node("hintCircle"); circle && shown(circle)) glass = worldPos(circle);
    for (const char* name : {"dish", "bowl"}) {
        Node* n = node(name);
        // Anything less than fully opaque is passed over, so an object still fading is not
        // grabbed.
        if (!n || !shown(n) || n->getOpacity() != 255) continue;
        Vec2 at = worldPos(n);
        if (!onScreen(at)) continue;
        m_lastRepeatAt = m_now;
        m_waitingFor = std::string("the ") + name + " to go into the glass";
        press(at, glass, 0.6, 18);
        acted(0.8);
        return true;
    }
    return false;
}

// Works down from the final view to the toppings on show and then to the button that leads on.
// m_plan covers one glass layer at a time, and false hands the frame back to playLevel.
bool Autoplay::playLevel5Panel() {
    // The final view: the photo button has come in and rests on screen.
    if (Node* photo = node("photoButton"); photo && shown(photo) && onScreen(worldPos(photo))) {
        m_waitingFor = "the photo button to take";
        Vec2 p = worldPos(photo);
        // Any move of more than half a point restarts the wait, so the button is tapped only after
        // 2 s at rest.
        if (m_finalViewSince < 0 || (p - m_photoButtonLast).length() > 0.5f) {
            m_finalViewSince = m_now;
            m_photoButtonLast = p;
            return true;
        }
        // Admire the dessert a moment before the picture.
        if (m_now - m_finalViewSince < 2.0) return true;
        shoot("level_5-final-view");
        tap(p);
        acted(2.5);
        return true;
    }

    // The toppings on show, grown to full size.
    Node* root = layer();
    if (!root) return false;
    int layerShown = 0;
    std::vector<int> choices;
    for (Node* c : root->getChildren()) {
        const std::string& name = c->getName();
        if (!startsWith(name, "panelItems[")) continue;
        // Toppings below half scale are still growing or have shrunk away, so they do not count as
        // on show.
        if (!c->isVisible() || c->getScaleX() < 0.5f || !onScreen(worldPos(c))) continue;
        int g = 0, j = 0;
        if (std::sscanf(name.c_str(), "panelItems[%d][%d]", &g, &j) != 2) continue;
        // Node names count from 0, plan and picture names from 1: panelItems[0][4] is topping 5 of
        // layer 1, shown in the glass as Glass_tiem_1_5.png.
        layerShown = g + 1;
        if (c->runningActionCount() == 0) choices.push_back(j + 1);
    }

    auto tapButton = [&](const char* name) {
        Vec2 p;
        if (!visible(name) || !worldPos(name, p)) return false;
        tap(p);
        acted(1.5);
        return true;
    };
    bool planDone = m_plan.layer != 0 && m_plan.taps >= m_plan.wanted;
    // Reads from the glass itself whether a tap took: the layer's picture must be the one of
    // topping j.
    auto glassShows = [&](int g, int j) {
        char image[48];
        std::snprintf(image, sizeof image, "Glass_tiem_%d_%d.png", g, j);
        char name[48];
        std::snprintf(name, sizeof name, "glassLayers[%d]", g - 1);
        Node* glass = node(name);
        return glass && glass->imageName() && *glass->imageName() == image;
    };

    // With no toppings on show, either the panel has yet to come and the hand is followed, or this
    // layer's plan is done and a button should lead on.
    if (layerShown == 0) {
        if (!planDone) return false;
        m_waitingFor = "the next glass layer";
        return tapButton("showButton") || tapButton("stepButton");
    }

    m_waitingFor = "a topping to take";
    if (m_plan.layer != layerShown) {
        m_plan = ToppingPlan{};
        m_plan.layer = layerShown;
        m_plan.seenAt = m_now;
        // Sometimes the second page, sometimes a change of mind.
        m_plan.wantPage2 = m_rng() % 3 == 0;
        // About one layer in four takes two toppings, as about one in three starts on the second
        // page; the draws come from the seeded stream.
        m_plan.wanted = m_rng() % 4 == 0 ? 2 : 1;
        logf(LogLevel::Debug, kTag, "glass layer %d: %s, %d choice(s)", layerShown,
             m_plan.wantPage2 ? "page 2" : "page 1", m_plan.wanted);
    }
    // Look at the panel a moment (it also unlocks a moment after it came in).
    if (m_now - m_plan.seenAt < 0.8 || choices.empty()) return true;

    int g = m_plan.layer;
    if (m_plan.lastChoice != 0 && !glassShows(g, m_plan.lastChoice)) {
        // The last tap did not take: the same topping again, after a short wait.
        if (m_now - m_plan.lastTapAt < 0.8) return true;
        bool there = std::find(choices.begin(), choices.end(), m_plan.lastChoice) != choices.end();
        // After six more tries, or when the topping is no longer on offer, the tap is taken back
        // below: taps drops by one and another topping can be drawn.
        if (there && ++m_plan.retries <= 6) {
            Vec2 p;
            char name[48];
            std::snprintf(name, sizeof name, "panelItems[%d][%d]", g - 1, m_plan.lastChoice - 1);
            if (worldPos(name, p)) {
                tap(p);
                m_plan.lastTapAt = m_now;
                acted(0.9);
                return true;
            }
        }
        --m_plan.taps;
        m_plan.lastChoice = 0;
    }

    // Toppings numbered 5 and up belong to the second page.
    bool page2Shown = std::any_of(choices.begin(), choices.end(), [](int j) { return j >= 5; });
    if (m_plan.wantPage2 && !page2Shown && m_plan.taps == 0) {
        m_waitingFor = "the second page of toppings";
        if (tapButton("pageButton")) {
            // Replaces the 1.5 s pause set by tapButton with a shorter one.
            acted(1.0);
            return true;
        }
    }

    if (m_plan.taps < m_plan.wanted) {
        std::vector<int> pool;
        for (int j : choices)
            if (j != m_plan.lastChoice) pool.push_back(j);
        // A second pick avoids the first unless nothing else is on offer.
        if (pool.empty()) pool = choices;
        int j = pool[m_rng() % pool.size()];
        char name[48];
        std::snprintf(name, sizeof name, "panelItems[%d][%d]", g - 1, j - 1);
        Vec2 p;
        if (!worldPos(name, p)) return true;
        tap(p);
        m_plan.lastChoice = j;
        m_plan.lastTapAt = m_now;
        m_plan.retries = 0;
        ++m_plan.taps;
        acted(0.9);
        return true;
    }

    if (g == 3) shoot("level_5-toppings");
    m_waitingFor = "the step button";
    // The step button is tried only when the show button is not visible.
    if (!tapButton("showButton")) tapButton("stepButton");
    return true;
}

void Autoplay::playEndScene() {
    m_waitingFor = "the end scene's home button to take";
    // Look at the photo for a moment, then go home.
    if (m_now - m_sceneSince < 2.0) {
        if (m_now - m_sceneSince >= 1.5) shoot("end-scene");
        return;
    }
    // A tap that did not take is repeated after 2.5 s.
    if (m_homeTappedAt >= 0 && m_now - m_homeTappedAt < 2.5) return;
    Vec2 p;
    if (!worldPos("homeButton", p)) return;
    tap(p);
    m_homeTappedAt = m_now;
    acted(0.5);
}

// --- Screenshots ------------------------------------------------------------------------------

void Autoplay::shoot(const std::string& label) {
    // Only the first game is photographed.
    if (m_settings.shotsDir.empty() || m_gamesFinished > 0) return;
    // A label is accepted once, so callers may ask on every frame. It is marked before saving, so
    // a failed save is not tried again.
    if (!m_shotLabels.insert(label).second) return;
    Director& d = Director::instance();
    // Draws now, so the picture shows the scene as it stands at this call.
    d.drawFrame();
    char file[96];
    // The two-digit number keeps the files in playing order when sorted by name, as in
    // 01-splash.png.
    std::snprintf(file, sizeof file, "%02d-%s.png", ++m_shotNumber, label.c_str());
    std::string path = (std::filesystem::path(m_settings.shotsDir) / file).string();
    const Texture& frame = d.framebuffer().texture();
    if (!frame.savePng(path)) {
        logf(LogLevel::Error, kTag, "[%s] screenshot not saved", path.c_str());
        return;
    }
    m_shots.push_back(file);
    logf(LogLevel::Info, kTag, "[%s] screenshot saved", path.c_str());
}
