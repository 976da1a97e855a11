#include "desktop/autoplay/Moves.h"

#include "desktop/autoplay/ScenePlayer.h"
#include "desktop/autoplay/Screen.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "levels/LevelBase.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"

#include <algorithm>
#include <cstdio>

namespace ck::autoplay {
using namespace screen;

namespace {
constexpr const char* kTag = "AUTOPLAY";
// The hand has not come back for this long: a child tries again what worked before.
constexpr double kRepeatAfter = 3.0;
// Mixing is one step a frame; a pass needs a few hundred.
constexpr int kMaxMixMoves = 2000;
constexpr int kMaxStirMoves = 200;

// The popups over any scene: the review prompt (bridge) and the demo full-screen ad (ads).
constexpr const char* kReviewPrompt = "RatePopup";
constexpr const char* kReviewPromptClose = "closeButton";
constexpr const char* kDemoFullAd = "demoAdFull";

// Levels 2 and 3 each have a hand mixer.
Node* mixerNode() {
    if (Node* n = node(level_2_names::mixer)) return n;
    return node(level_3_names::mixer);
}
} // namespace

Moves::Moves(std::string shotsDir, uint32_t seed, int games)
    : shots(std::move(shotsDir)), rng(seed), gamesWanted(games) {}

void Moves::setTime(double t) {
    now = t;
    finger.setTime(t);
}

void Moves::enterScene(const std::string& name, ScenePlayer* player) {
    visit = Visit(name, now);
    finger.clear();
    m_player = player;
}

void Moves::acted(double idle) {
    visit.lastActionAt = now;
    visit.idleUntil = now + idle;
}

void Moves::press(Vec2 a, Vec2 b, double seconds, int steps) {
    finger.press(a, b, seconds, steps);
    visit.hold = Hold{};
    visit.hold.kind = Hold::Decide;
    visit.hold.point = b;
}

bool Moves::handlePopups() {
    // Looking for them walks the whole scene: a few times a second is enough.
    if (now < m_nextPopupCheck) return false;
    Node* prompt = node(kReviewPrompt);
    Node* ad = node(kDemoFullAd);
    if (ad && !shown(ad)) ad = nullptr;
    if (!prompt && !ad) {
        m_popupSince = -1;
        m_nextPopupCheck = now + 0.2;
        return false;
    }
    // A child looks at what came up for a moment, then closes it.
    if (m_popupSince < 0) m_popupSince = now;
    if (now - m_popupSince < 1.0 || now < visit.idleUntil) return true;
    if (prompt) {
        waitingFor = "the review prompt to close";
        Node* close = prompt->findByName(kReviewPromptClose);
        if (close && close->runningActionCount() == 0) {
            finger.tap(worldPos(close));
            acted(1.0);
        }
        return true;
    }
    // A full-screen demo ad takes every touch; a tap closes it.
    waitingFor = "the demo ad to close";
    Rect box = worldBox(ad);
    Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    finger.tap(box.size.width > 0 ? centre : Vec2(568, 320));
    acted(1.0);
    return true;
}

bool Moves::nextButton() {
    if (!visible(level_names::nextButton)) return false;
    waitingFor = "the next button to take";
    // A tap that did not take (the scene is still here) is tried again.
    if (visit.nextTappedAt >= 0 && now - visit.nextTappedAt < 2.0) return true;
    Vec2 p;
    if (!worldPos(level_names::nextButton, p)) return false;
    visit.nextTappedAt = now;
    finger.tap(p);
    acted(0.5);
    return true;
}

bool Moves::followHand() {
    Node* hand = node(level_names::hintHand);
    HandWatcher& watcher = visit.hand;
    if (!hand || hand->runningActionCount() == 0 || !onScreen(worldPos(hand))) {
        watcher.reset();
        return false;
    }
    visit.handLastSeen = now;
    waitingFor = "the pointing hand to finish its hint";
    Vec2 p = worldPos(hand);
    Vec2 from, to;
    HandWatcher::Result seen = watcher.update(p, hand->isVisible(), now, from, to);

    if (seen == HandWatcher::None && watcher.swaying(now, 2.2)) {
        // The hand sways left and right without jumping: it asks for stirring. Take the spoon
        // where the hand sways and swing across the whole sway.
        Vec2 middle{(watcher.minPos.x + watcher.maxPos.x) / 2, p.y};
        finger.down(middle);
        Hold& hold = visit.hold;
        hold = Hold{};
        hold.kind = Hold::Stir;
        hold.point = middle;
        hold.left = watcher.minPos.x - 30;
        hold.right = watcher.maxPos.x;
        waitingFor = "the stirring to fill the bar";
        watcher.reset();
        acted(0);
        return true;
    }
    if (seen == HandWatcher::None) return false;
    watcher.reset();

    char key[96];
    std::snprintf(key, sizeof key, "%d %.0f %.0f %.0f %.0f", int(seen), from.x, from.y, to.x, to.y);
    if (visit.lastHintKey == key) {
        ++visit.hintAttempts;
    } else {
        visit.lastHintKey = key;
        visit.hintAttempts = 0;
    }
    // The same hint again means the last try did not take: touch the other way this time.
    bool smart = visit.hintAttempts % 2 == 0;
    if (visit.hintAttempts > 0 && visit.hintAttempts % 4 == 0)
        logf(LogLevel::Warning, kTag, "[%s] the hint from (%.0f, %.0f) was followed %d times",
             visit.scene.c_str(), from.x, from.y, visit.hintAttempts);

    Vec2 a = touchPointFor(from, smart);
    if (seen == HandWatcher::Blink) {
        finger.tap(a);
        m_player->tappedBlink();
        acted(0.8);
        return true;
    }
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
        std::vector<Remembered>& all = visit.remembered;
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [&](const Remembered& o) { return o.object == object; }),
                  all.end());
        all.push_back(r);
    }
    press(a, b, 0.6, 18);
    acted(0.8);
    return true;
}

bool Moves::quietForAWhile() const {
    return now - visit.handLastSeen >= kRepeatAfter && now - visit.lastActionAt >= kRepeatAfter &&
           now - visit.lastRepeatAt >= kRepeatAfter;
}

bool Moves::repeatRemembered() {
    if (!quietForAWhile()) return false;
    for (auto it = visit.remembered.rbegin(); it != visit.remembered.rend(); ++it) {
        Node* n = node(it->object);
        if (!n || !shown(n) || n->getOpacity() == level_marks::kClear) continue;
        Vec2 at = worldPos(n);
        if (!onScreen(at) || (at - it->objectAt).length() > 30) continue;
        // The object is back where it was taken from before, and no hand tells otherwise.
        Vec2 shift = at - it->objectAt;
        visit.lastRepeatAt = now;
        waitingFor = "the " + it->object + " to go where it went before";
        press(it->from + shift, it->to, 0.6, 18);
        acted(0.8);
        return true;
    }
    return false;
}

void Moves::holdFinger() {
    Hold& h = visit.hold;
    auto letGo = [&](Vec2 at) {
        finger.up(at);
        h.kind = Hold::None;
        acted(0.5);
    };
    switch (h.kind) {
    case Hold::Decide: {
        // A mixer in the bowl means the finger stays on it until the pass ends.
        Node* mixer = mixerNode();
        if (mixer && shown(mixer) && onScreen(worldPos(mixer))) {
            h.kind = Hold::Mix;
            h.left = h.point.x - 35;
            h.right = h.point.x + 35;
            h.moves = 0;
            waitingFor = "the mixing pass to end";
            return;
        }
        // Still carrying something and the circle shows where it goes: on to its middle.
        Node* circle = node(level_names::hintCircle);
        if (!h.onCircle && circle && shown(circle) && onScreen(worldPos(circle))) {
            Vec2 c = worldPos(circle);
            h.onCircle = true;
            finger.glide(h.point, c, 0.25, 8);
            h.point = c;
            return;
        }
        letGo(h.point);
        return;
    }
    case Hold::Mix: {
        Node* mixer = mixerNode();
        if (!mixer || !onScreen(worldPos(mixer)) || h.moves >= kMaxMixMoves) {
            if (h.moves >= kMaxMixMoves)
                logf(LogLevel::Warning, kTag, "[%s] the mixer never finished after %d moves",
                     visit.scene.c_str(), h.moves);
            letGo(h.point);
            return;
        }
        // Round and round in the bowl, one small move a frame.
        int phase = h.moves % 40;
        float t = phase < 20 ? phase / 20.0f : (40 - phase) / 20.0f;
        Vec2 p{h.left + (h.right - h.left) * t, h.point.y + ((h.moves / 5) % 2 ? 8.0f : -8.0f)};
        finger.move(p);
        ++h.moves;
        m_player->mixed(*this, ++visit.mixMovesTotal);
        return;
    }
    case Hold::Stir: {
        Node* frame = node(level_1_names::progressFrame);
        bool barGone = h.moves > 2 && (!frame || !frame->isVisible());
        if (barGone || visible(level_names::nextButton) || h.moves >= kMaxStirMoves) {
            letGo(h.point);
            return;
        }
        Vec2 p{h.moves % 2 == 0 ? h.left : h.right, h.point.y};
        finger.move(p, 1.0 / 30);
        ++h.moves;
        m_player->stirred(*this, h.moves);
        return;
    }
    case Hold::None:
        return;
    }
}

} // namespace ck::autoplay
