// Caps: whatever a particle file says within the parser's ranges, one system's frame holds a
// bounded number of particles covering a bounded number of pixels, and the real files stay
// far below both bounds (the caps are ten times what they use).
#include "ParticleTestSupport.h"

#include "engine/particles/ParticleBudget.h"

#include <algorithm>
#include <cstdio>

namespace ck {
namespace {

using test::ParticleTest;
using test::TagLog;
using test::TempDir;

constexpr double kFrameArea = 1136.0 * 640.0;

std::string plist(const std::string& keys) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" + keys +
           "</dict></plist>\n";
}

std::string real(const char* key, double v) {
    return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>\n";
}

// Every value at the top of the parser's range: the file that froze a drawn game.
const std::string kWorst =
    plist("<key>maxParticles</key><integer>10000</integer>\n" + real("emissionRate", 100000) +
          real("particleLifespan", 3600) + real("startParticleSize", 10000) +
          real("finishParticleSize", 10000) + real("speed", 0));
// The two halves of it: many small particles, and a few huge ones.
const std::string kMany =
    plist("<key>maxParticles</key><integer>10000</integer>\n" + real("emissionRate", 100000) +
          real("particleLifespan", 3600) + real("startParticleSize", 2) + real("speed", 0));
const std::string kHuge =
    plist("<key>maxParticles</key><integer>100</integer>\n" + real("emissionRate", 1000) +
          real("particleLifespan", 3600) + real("startParticleSize", 10000) + real("speed", 0));

double covered(const DrawList& list) {
    double sum = 0;
    for (const DrawCommand& c : list)
        sum += ParticleBudget::cover(c, 1136, 640);
    return sum;
}

struct Hostile {
    const char* name;
    const std::string* text;
};

class ParticleBudgetTest : public test::ParticleTest,
                           public ::testing::WithParamInterface<Hostile> {};

TEST_P(ParticleBudgetTest, AFrameStaysWithinTheLiveAndPixelCaps) {
    TempDir dir;
    const std::string path = dir.write("hostile.plist", *GetParam().text);
    TagLog log("PARTICLES");
    auto* ps = run(ParticleSystem::create(path));
    ps->setPosition(568, 320);
    ASSERT_TRUE(ps->isValid());
    for (int second = 0; second < 3; ++second) {
        frames(1.0);
        EXPECT_LE(ps->particleCount(), ParticleBudget::kMostLiveParticles);
        DrawList list = drawScene();
        EXPECT_LE(list.size(), ParticleBudget::kMostLiveParticles);
        EXPECT_LE(covered(list), ParticleBudget::kMostCoveredFrames * kFrameArea);
        EXPECT_GT(list.size(), 0u) << "still drawn, only bounded";
    }
    EXPECT_LE(log.lines().size(), 1u) << "the cap on live particles is said once, at load";
}

INSTANTIATE_TEST_SUITE_P(Files, ParticleBudgetTest,
                         ::testing::Values(Hostile{"worst", &kWorst}, Hostile{"many", &kMany},
                                           Hostile{"huge", &kHuge}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleTest, ManySmallParticlesAreCappedAtTheLiveBound) {
    TempDir dir;
    auto* ps = run(ParticleSystem::create(dir.write("many.plist", kMany)));
    frames(1.0);
    EXPECT_EQ(ps->particleCount(), ParticleBudget::kMostLiveParticles);
}

TEST_F(ParticleTest, HugeParticlesDrawOnlyAFewFramesOfPixels) {
    TempDir dir;
    auto* ps = run(ParticleSystem::create(dir.write("huge.plist", kHuge)));
    ps->setPosition(568, 320);
    frames(1.0);
    EXPECT_EQ(ps->particleCount(), 100u);
    // Each covers the whole frame: only as many as the pixel cap allows are drawn.
    EXPECT_EQ(drawScene().size(), size_t(ParticleBudget::kMostCoveredFrames));
}

// The reason for the caps: the game's own files use a tenth of them at most.
TEST_F(ParticleTest, TheRealFilesUseATenthOfTheCapsAtMost) {
    for (const char* name : {"Complete_Particle.plist", "New_Event_Complete.plist", "Steram.plist",
                             "flour.plist", "sugar.plist"}) {
        auto* ps = run(ParticleSystem::create(name));
        ASSERT_TRUE(ps->isValid()) << name;
        ps->setPosition(568, 320);
        ps->resetSystem();
        size_t mostLive = 0;
        double mostCovered = 0;
        for (int frame = 0; frame < 5 * 60; ++frame) {
            frames(kFrame);
            mostLive = std::max(mostLive, ps->particleCount());
            mostCovered = std::max(mostCovered, covered(drawScene()));
        }
        EXPECT_LE(mostLive * 10, ParticleBudget::kMostLiveParticles) << name;
        EXPECT_LE(mostCovered * 10, ParticleBudget::kMostCoveredFrames * kFrameArea)
            << name << " covers " << mostCovered / kFrameArea << " of a frame";
        EXPECT_GT(mostLive, 0u) << name;
        std::printf("[budget] %s: %zu live, %.3f of a frame at most\n", name, mostLive,
                    mostCovered / kFrameArea);
    }
}

} // namespace
} // namespace ck
