#include "ParticleTestSupport.h"

#include "engine/particles/ParticleSnow.h"

namespace ck {
namespace {

using test::ParticleTest;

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
    for (const Particle& p : snow->particles())
        EXPECT_LE(p.position.y, 12) << "only falls";
    EXPECT_FALSE(drawScene().empty());
}

TEST_F(ParticleTest, SnowSpeedSetsTheFallingSpeed) {
    struct Case {
        float speed;
    };
    double measured[2] = {};
    const Case cases[2] = {{50}, {80}};
    for (int i = 0; i < 2; ++i) {
        Director::instance().reset();
        seedRandom(5);
        auto* snow = run(ParticleSnow::create());
        snow->setSpeed(cases[i].speed);
        EXPECT_FLOAT_EQ(snow->getSpeed(), cases[i].speed);
        EXPECT_GT(snow->config().speedVariance, 0);
        EXPECT_LT(snow->config().speedVariance, cases[i].speed / 2);
        frames(3.0);
        ASSERT_GT(snow->particleCount(), 10u);
        measured[i] = -meanVerticalSpeed(*snow);
        EXPECT_NEAR(measured[i], cases[i].speed, cases[i].speed * 0.15);
    }
    EXPECT_GT(measured[1], measured[0]);
}

TEST_F(ParticleTest, SnowReachesTheBottomFromFarAboveAtEitherSpeed) {
    for (float speed : {50.0f, 80.0f}) {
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
        EXPECT_LE(c.effectiveEmissionRate() * (c.lifespan + c.lifespanVariance),
                  float(c.maxParticles) * 1.05f)
            << "steady state fits under the cap";
    }
}

} // namespace
} // namespace ck
