/*
 * Checks particle files by running real systems in a test scene and stepping time by hand. Each
 * file in one table goes through the same tests of loading, starting and stopping, length of
 * emission and direction of travel, and its table row says what to expect. Two further tests look
 * at the confetti file alone, for its colours and its cover of the screen. Particle state is read
 * from the system, while what reaches the screen is read from the draw commands.
 */
#include "ParticleTestSupport.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/render/TextureCache.h"

namespace ck {
namespace {

using test::ParticleTest;
using test::TagLog;

struct AssetCase {
    const char* file;
    float minDuration, maxDuration; // of emission, seconds; negative = endless
    int direction;                  // mean vertical travel: -1 down, +1 up, 0 every way
    BlendMode blend;
};

// GoogleTest finds this by argument lookup and prints the file name for a parameter instead of the
// raw bytes of the struct.
void PrintTo(const AssetCase& c, std::ostream* os) {
    *os << c.file;
}

const AssetCase kAssets[] = {
    {"Complete_Particle.plist", 2.0f, 3.0f, -1, BlendMode::Normal},
    {"New_Event_Complete.plist", 0.5f, 1.0f, 0, BlendMode::Additive},
    {"flour.plist", 0.8f, 1.2f, -1, BlendMode::Normal},
    {"sugar.plist", 0.8f, 1.2f, -1, BlendMode::Normal},
    {"Steram.plist", -1, -1, +1, BlendMode::Normal},
};

class ParticleAsset : public ParticleTest, public testing::WithParamInterface<AssetCase> {
protected:
    // No particle should outlive this, so waiting this long after emission ends, plus a small
    // margin, must empty the system.
    float longestLife(const ParticleSystem& ps) const {
        return ps.config().lifespan + ps.config().lifespanVariance;
    }
};

TEST_P(ParticleAsset, LoadsCleanlyAndStartsStopped) {
    // Made before create() so that messages from loading can be caught.
    TagLog log("PARTICLES");
    auto* ps = run(ParticleSystem::create(GetParam().file, false));
    // front() runs only when the check fails, and then there is at least one line.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    ASSERT_TRUE(ps->isValid());
    EXPECT_FALSE(ps->isActive());
    frames(1.0);
    EXPECT_EQ(ps->particleCount(), 0u) << "a stopped system emits nothing until reset";
    ASSERT_NE(ps->imageName(), nullptr);
    EXPECT_EQ(*ps->imageName(), GetParam().file);
}

TEST_P(ParticleAsset, EmitsAfterResetAndDrainsAfterStop) {
    auto* ps = run(ParticleSystem::create(GetParam().file, false));
    ps->setPosition(568, 320);
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    frames(0.5);
    // Without live particles the loop over draw commands and the drain check below would pass
    // without testing anything.
    ASSERT_GT(ps->particleCount(), 0u);

    DrawList list = drawScene();
    ASSERT_EQ(list.size(), ps->particleCount()) << "one quad per live particle";
    for (const DrawCommand& c : list) {
        EXPECT_TRUE(c.colorize);
        EXPECT_EQ(c.blend, GetParam().blend);
        EXPECT_GT(c.color.a, 0);
    }

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    // One frame may end some particles, so the count can fall but must not rise.
    size_t before = ps->particleCount();
    frames(kFrame);
    EXPECT_LE(ps->particleCount(), before) << "nothing new after stopSystem";
    frames(longestLife(*ps) + 0.1);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_TRUE(drawScene().empty());
}

TEST_P(ParticleAsset, EmitsForItsDurationThenStopsByItself) {
    const AssetCase c = GetParam();
    auto* ps = run(ParticleSystem::create(c.file));
    const float duration = ps->config().duration;
    if (c.minDuration < 0) {
        EXPECT_LT(duration, 0) << "endless";
        // Longer than the 3 seconds allowed to the longest finite file in the table.
        frames(8.0);
        EXPECT_TRUE(ps->isActive());
        EXPECT_GT(ps->particleCount(), 0u);
        return;
    }
    EXPECT_GE(duration, c.minDuration);
    EXPECT_LE(duration, c.maxDuration);
    // Looks just before and just after the end: for a duration of 1.0 the system is still active
    // at 0.95 and stopped at 1.05.
    frames(duration - 0.05);
    EXPECT_TRUE(ps->isActive());
    frames(0.1);
    EXPECT_FALSE(ps->isActive());
    frames(longestLife(*ps) + 0.1);
    EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_P(ParticleAsset, ParticlesTravelTheIntendedWay) {
    const AssetCase c = GetParam();
    auto* ps = run(ParticleSystem::create(c.file));
    frames(0.6);
    ASSERT_GT(ps->particleCount(), 4u);
    double meanY = 0;
    int left = 0, right = 0, up = 0, down = 0;
    for (const Particle& p : ps->particles()) {
        meanY += p.position.y;
        left += p.position.x < 0;
        right += p.position.x > 0;
        up += p.position.y > 0;
        down += p.position.y < 0;
    }
    meanY /= double(ps->particleCount());
    if (c.direction < 0) {
        EXPECT_LT(meanY, -10);
    } else if (c.direction > 0) {
        EXPECT_GT(meanY, 10);
    } else {
        EXPECT_GT(left, 0);
        EXPECT_GT(right, 0);
        EXPECT_GT(up, 0);
        EXPECT_GT(down, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ParticleAsset, testing::ValuesIn(kAssets),
                         [](const testing::TestParamInfo<AssetCase>& info) {
                             // Test names may not hold a dot, so flour.plist becomes flour.
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

TEST_F(ParticleTest, ConfettiPiecesAreBrightAndKeepTheirColour) {
    auto* ps = run(ParticleSystem::create("Complete_Particle.plist"));
    ps->setPosition(568, 800);
    frames(1.0);
    ASSERT_GT(ps->particleCount(), 50u);
    std::set<std::array<int, 3>> colours;
    for (const Particle& p : ps->particles()) {
        // Whole steps from 0 to 255 let the set count distinct colours instead of raw float
        // values.
        std::array<int, 3> rgb{int(std::lround(p.color[0] * 255)),
                               int(std::lround(p.color[1] * 255)),
                               int(std::lround(p.color[2] * 255))};
        colours.insert(rgb);
        EXPECT_EQ(p.deltaColor[0], 0.0f);
        EXPECT_EQ(p.deltaColor[1], 0.0f);
        EXPECT_EQ(p.deltaColor[2], 0.0f);
        // No grey, brown or olive: the strongest channel is high and the weakest well below it.
        int hi = std::max({rgb[0], rgb[1], rgb[2]}), lo = std::min({rgb[0], rgb[1], rgb[2]});
        // For example (208, 128, 128) just passes both checks, while (208, 160, 160) is too grey
        // with a spread of 48.
        EXPECT_GE(hi, 0xD0) << "a bright colour";
        EXPECT_GE(hi - lo, 0x50) << "a clear hue, not grey";
    }
    EXPECT_GE(colours.size(), 5u) << "the whole palette shows";
}

TEST_F(ParticleTest, ConfettiCoversTheScreenWidthFromAboveTheTop) {
    auto* ps = run(ParticleSystem::create("Complete_Particle.plist"));
    ps->setPosition(568, 800);
    frames(0.1);
    ASSERT_FALSE(drawScene().empty());
    for (const DrawCommand& c : drawScene())
        EXPECT_LT(test::centreOf(c).y, 0) << "it starts above the top edge";
    frames(1.9);
    // The start values lie far outside the screen, so the first centre replaces both. The limits
    // 200 and 936 are each 368 away from the emitter's x of 568.
    float minX = 1e9f, maxX = -1e9f;
    for (const DrawCommand& c : drawScene()) {
        Vec2 p = test::centreOf(c);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    }
    EXPECT_LT(minX, 200);
    EXPECT_GT(maxX, 936);
    // Three seconds have now passed in all; one piece in the middle band is enough.
    frames(1.0);
    bool onScreen = false;
    for (const DrawCommand& c : drawScene()) {
        Vec2 p = test::centreOf(c);
        onScreen |= p.y > 100 && p.y < 540; // target pixels, y down
    }
    EXPECT_TRUE(onScreen) << "confetti reaches the middle of the screen";
}

} // namespace
} // namespace ck
