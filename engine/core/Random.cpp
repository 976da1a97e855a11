#include "engine/core/Random.h"

#include <random>

namespace ck {
namespace {
std::mt19937& generator() {
    static std::mt19937 gen(20261222u);
    return gen;
}
} // namespace

void seedRandom(uint64_t seed) {
    generator().seed(uint32_t(seed ^ (seed >> 32)));
}

uint32_t randomU32() {
    return uint32_t(generator()());
}

float random01() {
    // 24 bits so the result is exactly representable and never reaches 1.
    return float(randomU32() >> 8) / float(1u << 24);
}

int randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo) + 1);
    return int(int64_t(lo) + int64_t(randomU32() % span));
}

} // namespace ck
