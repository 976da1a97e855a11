/*
 * Turns one random stream into input for a game harness: each event is a back key, a broken touch,
 * an ordinary touch or a few frames of time. Touches share a record of two fingers, so ordinary
 * moves, lifts and cancels follow a down and lifts happen at the finger's last position. New
 * positions may come from a walk over the live scene, so a seed replays exactly only if the scene
 * behaves the same. At the end liftFingers leaves no recorded finger down.
 */
#include "Monkey.h"

#include "desktop/Harness.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

#include <vector>

namespace monkey {
namespace {

constexpr float kWidth = 1136, kHeight = 640;

bool shownWithAncestors(const ck::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool onScreen(ck::Vec2 p) {
    return p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight;
}

} // namespace

// The multiplier is odd, so different indexes give different states, and the mixing in next()
// keeps them different: runs of one seed never share a derived seed.
uint64_t deriveSeed(uint64_t seed, uint64_t index) {
    Rng r(seed ^ (index * 0xd1b54a32d192ed03ULL));
    return r.next();
}

Monkey::Monkey(ck::GameHarness& harness, uint64_t seed) : m_h(harness), m_rng(seed) {}

void Monkey::event() {
    // On average 1000 events hold 8 back keys, 32 pieces of nonsense, 600 touches and 360 time
    // steps.
    uint32_t r = m_rng.below(1000);
    if (r < 8) {
        m_h.keyBack();
        ++m_stats.backKeys;
    } else if (r < 40) {
        nonsense();
    } else if (r < 640) {
        touch();
    } else {
        timeStep();
    }
}

void Monkey::touch() {
    // Mostly one finger; the second one comes and goes now and then.
    int id = m_rng.below(10) < 8 ? 0 : 1;
    Finger& f = m_fingers[id];
    if (!f.down) {
        f.at = target();
        f.down = true;
        if (m_fingers[1 - id].down) ++m_stats.twoFingers;
        m_h.down(f.at.x, f.at.y, id);
        ++m_stats.downs;
        return;
    }
    uint32_t r = m_rng.below(100);
    if (r < 72) {
        // chance() counts in thousandths, so 5% of moves jump to a fresh target and 3% of the rest
        // may leave the screen; the others drift up to 40 units per axis.
        if (m_rng.chance(50)) {
            f.at = target(); // a jump across the screen in one move
        } else if (m_rng.chance(30)) {
            f.at = {m_rng.range(-400, kWidth + 400), m_rng.range(-300, kHeight + 300)};
        } else {
            f.at = f.at + ck::Vec2(m_rng.range(-40, 40), m_rng.range(-40, 40));
        }
        m_h.move(f.at.x, f.at.y, id);
        ++m_stats.moves;
    } else if (r < 98) {
        m_h.up(f.at.x, f.at.y, id);
        f.down = false;
        ++m_stats.ups;
    } else {
        ck::Director::instance().queueTouchCancelled(id, f.at);
        f.down = false;
        ++m_stats.cancels;
    }
}

void Monkey::nonsense() {
    ++m_stats.nonsense;
    // A finger id the monkey never puts down, so what follows is never part of a real touch.
    int stray = 2 + int(m_rng.below(8));
    ck::Vec2 p = target();
    switch (m_rng.below(5)) {
    case 0:
        m_h.up(p.x, p.y, stray);
        break;
    case 1:
        m_h.move(p.x, p.y, stray);
        break;
    case 2: {
        // A second down for a finger that is already down (or a first one: then it is real).
        int id = int(m_rng.below(2));
        Finger& f = m_fingers[id];
        // Recording the down lets later touches move and lift this finger. It counts as nonsense
        // and not as a down, because events() adds both and one event must add one.
        f.at = p;
        f.down = true;
        m_h.down(p.x, p.y, id);
        break;
    }
    case 3: {
        // Far outside, as a confused driver would report.
        float x = m_rng.chance(500) ? m_rng.range(-1e6f, -2000) : m_rng.range(2000, 1e6f);
        float y = m_rng.range(-1e6f, 1e6f);
        int id = int(m_rng.below(2));
        Finger& f = m_fingers[id];
        if (f.down) {
            m_h.move(x, y, id);
            f.at = {x, y};
        } else {
            m_h.up(x, y, id);
        }
        break;
    }
    default:
        ck::Director::instance().queueTouchCancelled(stray, p);
        break;
    }
}

void Monkey::timeStep() {
    // Coarse steps keep the run short; short ones keep taps and drags possible.
    int frames = m_rng.below(10) < 6 ? 1 + int(m_rng.below(3)) : 1 + int(m_rng.below(30));
    for (int i = 0; i < frames; ++i)
        m_h.step();
    ++m_stats.steps;
    m_stats.frames += frames;
}

void Monkey::liftFingers() {
    for (int id = 0; id < int(m_fingers.size()); ++id) {
        Finger& f = m_fingers[id];
        if (!f.down) continue;
        m_h.up(f.at.x, f.at.y, id);
        f.down = false;
    }
    m_h.step();
}

ck::Vec2 Monkey::target() {
    uint32_t r = m_rng.below(100);
    ck::Vec2 p;
    // With nothing to aim at, a draw below 40 falls through to the plain on-screen pick.
    if (r < 40 && aimAtNode(p)) {
        ++m_stats.aimed;
        return p + ck::Vec2(m_rng.range(-25, 25), m_rng.range(-25, 25));
    }
    if (r < 97) return {m_rng.range(0, kWidth), m_rng.range(0, kHeight)};
    return {m_rng.range(-100, kWidth + 100), m_rng.range(-100, kHeight + 100)};
}

bool Monkey::aimAtNode(ck::Vec2& out) {
    ck::Scene* scene = m_h.scene();
    if (!scene) return false;
    std::vector<ck::Vec2> spots;
    std::vector<const ck::Node*> stack{scene};
    while (!stack.empty()) {
        const ck::Node* n = stack.back();
        stack.pop_back();
        for (const ck::Node* c : n->getChildren())
            stack.push_back(c);
        if (!n->imageName() || !n->getParent()) continue;
        // A node's position is in its parent's space, so the parent converts it; the scene root
        // has no parent and is skipped above.
        ck::Vec2 p = n->getParent()->convertToWorldSpace(n->getPosition());
        if (onScreen(p) && shownWithAncestors(n)) spots.push_back(p);
    }
    // below() divides by its argument, so an empty list must leave before the pick.
    if (spots.empty()) return false;
    out = spots[m_rng.below(uint32_t(spots.size()))];
    return true;
}

} // namespace monkey
