/*
 * Checks the random functions that share the state set by seedRandom: replay of a stream, the
 * bounds of randomInt and the range of random01. Each test seeds first, so its outcome repeats
 * from run to run.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ck {
namespace {

// A seeded run must replay exactly.
TEST(Random, TheSameSeedGivesTheSameStream) {
    auto draw = [](uint64_t seed) {
        seedRandom(seed);
        std::vector<uint32_t> out;
        for (int i = 0; i < 8; ++i)
            out.push_back(randomU32());
        // The int and float draws are in the stream too, so they must replay from the same seed.
        out.push_back(uint32_t(randomInt(-5, 5)));
        out.push_back(uint32_t(random01() * 1e6f));
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

TEST(Random, RandomIntCoversBothEndsAndNothingElse) {
    seedRandom(7);
    std::set<int> seen;
    // With 2000 draws over five values, an end that can be reached will practically always turn
    // up.
    for (int i = 0; i < 2000; ++i) {
        int v = randomInt(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(randomInt(9, 9), 9);
    EXPECT_EQ(randomInt(9, 2), 9); // an empty range gives its lower end
}

TEST(Random, Random01StaysBelowOne) {
    seedRandom(11);
    for (int i = 0; i < 10000; ++i) {
        float f = random01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

} // namespace
} // namespace ck
