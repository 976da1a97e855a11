#pragma once
// A restless child with a broken touch screen: random touches with sensible sequencing and
// some nonsense, back keys and time steps, all from one seed.
#include "engine/base/Math.h"

#include <array>
#include <cstdint>
#include <string>

namespace ck {
class GameHarness;
} // namespace ck

namespace monkey {

/// splitmix64: the same stream for a seed with every compiler and standard library (the
/// standard distributions are not), so a seed printed on one machine replays on another.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    /// 0 .. n-1 (n > 0).
    uint32_t below(uint32_t n) { return uint32_t(next() % n); }
    /// [lo, hi).
    float range(float lo, float hi) {
        return lo + (hi - lo) * float(next() >> 40) / float(1 << 24);
    }
    bool chance(uint32_t perThousand) { return below(1000) < perThousand; }

private:
    uint64_t m_state;
};

/// One seed for each of several runs, all from the seed a person passes.
uint64_t deriveSeed(uint64_t seed, uint64_t index);

struct Stats {
    long downs = 0, moves = 0, ups = 0, cancels = 0;
    /// Up or move of a finger that is not down, a second down, a touch far off the screen.
    long nonsense = 0;
    long backKeys = 0;
    long steps = 0, frames = 0;
    /// Fingers put down while the other one was already down.
    long twoFingers = 0;
    /// Downs aimed at something the scene shows (the rest land anywhere).
    long aimed = 0;
    long events() const { return downs + moves + ups + cancels + nonsense + backKeys + steps; }
};

class Monkey {
public:
    Monkey(ck::GameHarness& harness, uint64_t seed);

    /// One event: a touch, a back key or a time step of 1 to 30 frames.
    void event();
    /// Lifts every finger still down (where it last was) and lets one frame pass.
    void liftFingers();
    const Stats& stats() const { return m_stats; }

private:
    struct Finger {
        bool down = false;
        ck::Vec2 at;
    };
    void touch();
    void nonsense();
    void timeStep();
    /// Somewhere to put a finger: on a random thing the scene shows, anywhere on the screen,
    /// or a little off it.
    ck::Vec2 target();
    bool aimAtNode(ck::Vec2& out);

    ck::GameHarness& m_h;
    Rng m_rng;
    std::array<Finger, 2> m_fingers;
    Stats m_stats;
};

} // namespace monkey
