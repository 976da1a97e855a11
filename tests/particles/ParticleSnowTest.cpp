/*
 * Steps snow emitters through game time and checks their live flakes and draw lists: they keep
 * falling, match the speed set, live long enough to reach the bottom and can be prewarmed to fill
 * the screen at once. Two tests cover leaving out draw commands that miss the target, one by
 * comparing pixels and one with hand-placed quads. Random numbers come from a shared seeded
 * generator, so tests that compare runs or measure speeds reseed before they build the snow.
 */
#include "ParticleTestSupport.h"

#include "engine/particles/ParticleBudget.h"
#include "engine/particles/ParticleSnow.h"
#include "engine/render/Compositor.h"
#include "engine/render/Framebuffer.h"

#include <utility>
#include <vector>

namespace ck {
namespace {

using test::ParticleTest;

// World y runs up, so falling snow gives a negative mean. Needs at least one live particle: with
// none this is 0 / 0, which is NaN, so the caller asserts a count first.
double meanVerticalSpeed(const ParticleSystem& ps) {
    double sum = 0;
    for (const Particle& p : ps.particles())
        sum += p.velocity.y;
    return sum / double(ps.particleCount());
}

TEST_F(ParticleTest, SnowFallsForEver) {
    auto* snow = run(ParticleSnow::create());
    snow->setPosition(568, 640);
    EXPECT_LT(snow->config().duration, 0);
    frames(1.0);
    const size_t early = snow->particleCount();
    EXPECT_GT(early, 0u);
    frames(10.0);
    EXPECT_TRUE(snow->isActive());
    EXPECT_GT(snow->particleCount(), early);
    // Positions are in the emitter's own space, so the bound holds wherever the node stands: no
    // flake may be more than 12 units above it.
    for (const Particle& p : snow->particles())
        EXPECT_LE(p.position.y, 12) << "only falls";
    EXPECT_FALSE(drawScene().empty());
}

// Snow falls on far below the bottom edge: the flakes down there are left out of the frame's
// list, and the frame is the one the whole list draws.
TEST_F(ParticleTest, FlakesPastTheBottomAreLeftOutOfTheFramesDrawing) {
    auto* snow = run(ParticleSnow::create());
    snow->setPosition(568, 640);
    snow->setSpeed(80);
    snow->prewarm();
    frames(1.0);
    const PixelBox view{0, 0, 1136, 640};
    const DrawList all = drawScene(), inView = drawScene(view);
    ASSERT_EQ(all.size(), snow->particleCount());
    EXPECT_LT(inView.size(), all.size() * 3 / 4) << "most of a flake's fall is below the view";
    EXPECT_GT(inView.size(), 0u);
    // Checked one way only: a command that covers pixels must be kept, but a kept one may turn out
    // to cover none.
    for (const DrawCommand& c : all) {
        if (ParticleBudget::cover(c, view.x1, view.y1) > 0) {
            EXPECT_TRUE(ParticleBudget::reaches(c, view));
        }
    }
    // Each list gets a freshly cleared framebuffer and a new Compositor, so nothing carries over
    // between the two drawings. The pixels are copied out because the framebuffer ends with the
    // lambda.
    auto drawn = [](const DrawList& list) {
        Framebuffer fb(1136, 640);
        fb.clear({20, 40, 80, 255});
        Compositor().draw(list, fb);
        return std::vector<uint32_t>(fb.texture().pixels(), fb.texture().pixels() + 1136 * 640);
    };
    EXPECT_EQ(drawn(inView), drawn(all));
}

// Left out only when no pixel can change: a bilinear edge reaches half a texel past the quad.
TEST(ParticleBudget, AQuadReachesATargetItsEdgeOrHalfATexelOfItTouches) {
    auto tex = std::make_shared<Texture>(10, 10);
    const PixelBox target{0, 0, 100, 50};
    struct Case {
        const char* what;
        AffineTransform transform;
        bool reaches;
    };
    // The reach grows with the scale: at scale 4 a quad starting 3 units below the target's bottom
    // edge still counts. Scaling applies before translation, so the shrunk quad spans y -5 to -2
    // and misses, where a full-size one would run to 5 and overlap.
    const Case cases[] = {
        {"inside", AffineTransform::translation(40, 20), true},
        {"just past the right edge", AffineTransform::translation(100.5, 20), true},
        {"a big texel's reach past the bottom",
         AffineTransform::translation(0, 53) * AffineTransform::scaling(4, 4), true},
        {"far below", AffineTransform::translation(40, 60), false},
        {"far left", AffineTransform::translation(-20, 20), false},
        {"above, shrunk", AffineTransform::translation(40, -5) * AffineTransform::scaling(0.3, 0.3),
         false},
    };
    for (const Case& c : cases) {
        DrawCommand cmd;
        cmd.texture = tex;
        cmd.transform = c.transform;
        EXPECT_EQ(ParticleBudget::reaches(cmd, target), c.reaches) << c.what;
    }
}

TEST_F(ParticleTest, SnowSpeedSetsTheFallingSpeed) {
    struct Case {
        float speed;
    };
    double measured[2] = {};
    const Case cases[2] = {{50}, {80}};
    for (int i = 0; i < 2; ++i) {
        // Both speeds start from an empty director and the same seed, so the speed setting is what
        // differs between the two measurements.
        Director::instance().reset();
        seedRandom(5);
        auto* snow = run(ParticleSnow::create());
        snow->setSpeed(cases[i].speed);
        EXPECT_FLOAT_EQ(snow->getSpeed(), cases[i].speed);
        EXPECT_GT(snow->config().speedVariance, 0);
        // Keeps even the slowest flake above half the set speed: over 25 at speed 50.
        EXPECT_LT(snow->config().speedVariance, cases[i].speed / 2);
        frames(3.0);
        ASSERT_GT(snow->particleCount(), 10u);
        measured[i] = -meanVerticalSpeed(*snow);
        // The 15% bands do not overlap: 42.5 to 57.5 for speed 50, 68 to 92 for speed 80.
        EXPECT_NEAR(measured[i], cases[i].speed, cases[i].speed * 0.15);
    }
    EXPECT_GT(measured[1], measured[0]);
}

TEST_F(ParticleTest, SnowReachesTheBottomFromFarAboveAtEitherSpeed) {
    for (float speed : {50.0f, 80.0f}) {
        // The config is returned by value, so it outlives the snow built inside the lambda.
        const ParticleConfig c = [&] {
            ParticleSnow s;
            s.setSpeed(speed);
            return s.config();
        }();
        // The slowest flake that lives shortest still falls 1200 units (the end scene's height
        // above the bottom) before it fades out.
        const float slowest = c.speed - c.speedVariance;
        const float shortest = c.lifespan - c.lifespanVariance;
        EXPECT_GT(slowest * shortest, 1000) << speed;
        // Births per second times the longest life bounds the flakes alive at once; for instance
        // 10 a second living 30 s make 300. Beyond the cap, births would have to wait for deaths
        // and the snowfall would thin out.
        EXPECT_LE(c.effectiveEmissionRate() * (c.lifespan + c.lifespanVariance),
                  float(c.maxParticles) * 1.05f)
            << "steady state fits under the cap";
    }
}

// Flakes of a snow standing where the end scene puts it (above the top edge) that are on a
// 1136 × 640 screen, split by screen height: {top half, bottom half}.
std::pair<int, int> flakesOnScreen(const ParticleSystem& snow) {
    // World y runs up, so 320 and above is the top half. Flakes exactly on a screen edge are
    // counted.
    std::pair<int, int> n{0, 0};
    for (const Particle& p : snow.particles()) {
        Vec2 w = snow.convertToWorldSpace(p.position);
        if (w.x < 0 || w.x > 1136 || w.y < 0 || w.y > 640) continue;
        ++(w.y >= 320 ? n.first : n.second);
    }
    return n;
}

TEST_F(ParticleTest, PrewarmedSnowFillsTheScreenFromTheFirstSecond) {
    struct Case {
        bool prewarm;
        int leastInEachHalf, mostInEachHalf;
    };
    // Unwarmed, a flake needs about ten seconds from y 1200 to the top edge.
    for (const Case& c : {Case{false, 0, 0}, Case{true, 20, 200}}) {
        SCOPED_TRACE(c.prewarm ? "prewarmed" : "as built");
        Director::instance().reset();
        seedRandom(11);
        auto* snow = run(ParticleSnow::create());
        snow->setPosition(320, 1200);
        snow->setSpeed(50);
        if (c.prewarm) snow->prewarm();
        for (int second = 0; second < 3; ++second) {
            // The first look comes before any frame is stepped, so it shows what prewarming alone
            // has done.
            if (second > 0) frames(1.0);
            auto [top, bottom] = flakesOnScreen(*snow);
            EXPECT_GE(top, c.leastInEachHalf) << second << " s";
            EXPECT_GE(bottom, c.leastInEachHalf) << second << " s";
            EXPECT_LE(top, c.mostInEachHalf) << second << " s";
            EXPECT_LE(bottom, c.mostInEachHalf) << second << " s";
        }
        EXPECT_TRUE(snow->isActive());
        EXPECT_LE(snow->particleCount(), size_t(snow->config().maxParticles));
    }
}

TEST_F(ParticleTest, PrewarmedSnowRepeatsFromTheSameSeed) {
    // Seeds before building the snow, so any random draw made while building or warming it repeats
    // too. The particles are returned as a copy, since the snow dies with the lambda.
    auto warmed = [](uint32_t seed) {
        seedRandom(seed);
        ParticleSnow snow;
        snow.setSpeed(50);
        snow.prewarm();
        return snow.particles();
    };
    const std::vector<Particle> a = warmed(3), b = warmed(3), other = warmed(4);
    ASSERT_EQ(a.size(), b.size());
    // Also keeps the comparison below from passing on two empty lists.
    ASSERT_GT(a.size(), 200u) << "about one flake's life of snow";
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].age, b[i].age) << i;
    }
    EXPECT_NE(a.front().position, other.front().position);
}

} // namespace
} // namespace ck
