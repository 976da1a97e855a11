#pragma once
#include <cstdint>

namespace ck {

/// The shared random generator: one seedable stream for the whole game, so a seeded run
/// (`--seed N`) plays the same every time.
void seedRandom(uint64_t seed);
/// A fresh unsigned 32-bit number (the game's stand-in for arc4random).
uint32_t randomU32();
/// Uniform in [0, 1).
float random01();
/// Uniform integer in [lo, hi], both included.
int randomInt(int lo, int hi);

} // namespace ck
