/*
 * Feeds particle systems from plist files and from configs built in code, runs them in a scene and
 * checks the log, the live particles and the draw commands. A broken file must give one log line
 * and an inert system that can still sit in a scene; a missing texture costs only the picture.
 * Most tests follow one path: create the system, hand it to the scene with run, step time with
 * frames, then read drawScene, whose y runs down from the top of a 640-high target while node y
 * runs up.
 */
#include "ParticleTestSupport.h"

#include <set>

namespace ck {
namespace {

using test::centreOf;
using test::ParticleTest;
using test::TagLog;
using test::TempDir;

const char* kGoodPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>maxParticles</key>
    <integer>50</integer>
    <key>speed</key>
    <real>40</real>
</dict>
</plist>
)";

// The label names both the written file and the test case, so it must hold only characters
// googletest accepts in a test name. The expected text is matched as a part of the log line, not
// the whole of it.
struct MalformedCase {
    const char* label;
    std::string text; // empty: no file at all
    const char* expected;
};

// googletest finds this by argument lookup and prints the label instead of the raw bytes of the
// struct.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.label;
}

std::string truncatedPlist() {
    std::string s = kGoodPlist;
    return s.substr(0, s.find("<real>40"));
}

std::string withSpeedValue(const std::string& value) {
    std::string s = kGoodPlist;
    s.replace(s.find("<real>40</real>"), 15, value);
    return s;
}

// Takes the parameter through WithParamInterface because ParticleTest already brings in the
// googletest base class; TestWithParam would add a second one.
class MalformedPlist : public ParticleTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedPlist, LogsOneLineNamingTheFileAndEmitsNothing) {
    const MalformedCase c = GetParam();
    TempDir dir;
    const std::string path = c.text.empty() ? dir.path("absent.plist")
                                            : dir.write(std::string(c.label) + ".plist", c.text);
    std::unique_ptr<ParticleSystem> created;
    std::vector<std::string> lines;
    {
        // Listens only while the file is loaded, and the lines are copied out before the log goes.
        // The system is declared outside the block because it is used further on.
        TagLog log("PARTICLES");
        created = ParticleSystem::create(path);
        lines = log.lines();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[" + path + "]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
    EXPECT_FALSE(created->isValid());
    EXPECT_FALSE(created->isActive());

    // An invalid system must also be harmless in use: even after a reset and a second of frames it
    // emits and draws nothing.
    auto* ps = run(std::move(created));
    ps->resetSystem();
    frames(1.0);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(ps->isActive());
    EXPECT_TRUE(drawScene().empty());
}

// The "empty" case holds one space because an empty text means that no file is written. In
// "badNumber" the value ends in a letter o, so a parser that stopped at the 4 and accepted it
// would fail here.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPlist,
    testing::Values(MalformedCase{"missing", "", "cannot read"},
                    MalformedCase{"empty", " ", "line 1: XML error"},
                    MalformedCase{"truncated", truncatedPlist(), "line 7: XML error"},
                    MalformedCase{
                        "wrongType", withSpeedValue("<string>fast</string>"),
                        "line 7: expected <real> or <integer> for 'speed', found <string>"},
                    MalformedCase{"badNumber", withSpeedValue("<real>4o</real>"),
                                  "line 7: '4o' is not a valid <real>"},
                    MalformedCase{"noDict", "<plist version=\"1.0\">\n<array/>\n</plist>\n",
                                  "line 2: expected one <dict> in <plist>, found <array>"},
                    MalformedCase{"notAPlist", "<dict/>", "line 1: expected a single <plist>"}),
    [](const testing::TestParamInfo<MalformedCase>& info) {
        return std::string(info.param.label);
    });

// One motionless particle of constant colour. At 1000 births a second, a single frame of 1/60 s is
// enough to emit it, and its 10 s life keeps it there for the checks.
ParticleConfig still(float size, const float (&rgba)[4]) {
    ParticleConfig c;
    c.maxParticles = 1;
    c.emissionRate = 1000;
    c.lifespan = 10;
    c.speed = 0;
    c.startSize = size;
    for (int i = 0; i < 4; ++i)
        c.startColor[i] = c.finishColor[i] = rgba[i];
    return c;
}

TEST_F(ParticleTest, EachParticleDrawsItsTextureScaledColouredAndTurned) {
    const float orange[4] = {1, 0.5f, 0, 0.5f};
    ParticleConfig c = still(20, orange);
    c.rotationStart = c.rotationEnd = 90;
    c.blendAdditive = true;
    c.shape = ParticleShape::Star;
    auto* ps = run(ParticleSystem::createWithConfig(c));
    ps->setPosition(100, 200);
    frames(kFrame);
    ASSERT_EQ(ps->particleCount(), 1u);

    DrawList list = drawScene();
    ASSERT_EQ(list.size(), 1u);
    const DrawCommand& cmd = list[0];
    EXPECT_TRUE(cmd.colorize);
    EXPECT_EQ(cmd.blend, BlendMode::Additive);
    // Channels are rounded, not cut off: 0.5 * 255 = 127.5 becomes 128.
    EXPECT_EQ(cmd.color, (Color4B{255, 128, 0, 128}));
    Vec2 centre = centreOf(cmd);
    EXPECT_NEAR(centre.x, 100, 1e-3);
    EXPECT_NEAR(centre.y, 640 - 200, 1e-3);
    // A quarter turn clockwise on screen: texture +u (right) points down the screen (+y).
    const double k = 20.0 / cmd.texture->width();
    EXPECT_NEAR(cmd.transform.a, 0, 1e-6);
    EXPECT_NEAR(cmd.transform.b, k, 1e-6);
    // The determinant is the area scale, so k * k means that both axes shrink alike. Its sign is
    // dropped because the flip from y up to y down can make it negative.
    EXPECT_NEAR(std::abs(cmd.transform.determinant()), k * k, 1e-6);
}

TEST_F(ParticleTest, NodeOpacityAndColourApplyToParticles) {
    const float white[4] = {1, 1, 1, 1};
    auto* ps = run(ParticleSystem::createWithConfig(still(8, white)));
    ps->setOpacity(100);
    ps->setColor({255, 0, 51});
    frames(kFrame);
    DrawList list = drawScene();
    ASSERT_EQ(list.size(), 1u);
    // The node's opacity travels in its own field and leaves the colour's alpha at 255, while the
    // node's colour tints the white particle directly.
    EXPECT_EQ(list[0].opacity, 100);
    EXPECT_EQ(list[0].color, (Color4B{255, 0, 51, 255}));
}

TEST_F(ParticleTest, APaletteGivesEachParticleOneOfItsColoursForItsWholeLife) {
    const float fading[4] = {0.2f, 0.2f, 0.2f, 1};
    // The start and finish colours are set to disagree with the palette: red would drift from 0.2
    // to 1 and green would vary, so any leak into a palette colour shows as a channel that is
    // neither 0 nor 255. Only alpha, going from 1 to 0.5, should still change. At 600 births a
    // second the 60 particles are there within 0.1 s.
    ParticleConfig c = still(8, fading);
    c.maxParticles = 60;
    c.emissionRate = 600;
    c.lifespan = 2;
    c.finishColor[0] = 1, c.finishColor[3] = 0.5f;
    c.startColorVariance[1] = 0.5f;
    c.palette = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    auto* ps = run(ParticleSystem::createWithConfig(c));
    frames(0.1);
    ASSERT_EQ(ps->particleCount(), 60u);
    std::set<int> seen;
    // The half second is stepped after each look, so the looks fall at about 0.1, 0.6 and 1.1 s.
    // Alpha is not checked on the first, when a newborn particle can still be fully opaque.
    for (int step = 0; step < 3; ++step, frames(0.5)) {
        for (const DrawCommand& cmd : drawScene()) {
            int pure = (cmd.color.r == 255) + (cmd.color.g == 255) + (cmd.color.b == 255);
            int zero = (cmd.color.r == 0) + (cmd.color.g == 0) + (cmd.color.b == 0);
            ASSERT_TRUE(pure == 1 && zero == 2) << "a palette colour, unchanged in flight";
            seen.insert(cmd.color.r ? 0 : cmd.color.g ? 1 : 2);
            if (step > 0) {
                EXPECT_LT(cmd.color.a, 255) << "alpha still follows start and finish";
            }
        }
    }
    EXPECT_EQ(seen.size(), 3u) << "every colour is picked";
}

// Resets and seeds before the system is created, so each call starts from the same state. The
// scene owns the system and the director then holds the scene, so the plain pointer stays good
// while the steps run.
std::vector<Vec2> positionsAfterSeededRun(uint64_t seed) {
    Director::instance().reset();
    seedRandom(seed);
    auto scene = Scene::create();
    auto* ps = scene->addChild(ParticleSystem::create("New_Event_Complete.plist"));
    Director::instance().runWithScene(std::move(scene));
    for (int i = 0; i < 30; ++i)
        Director::instance().step(1.0 / 60);
    std::vector<Vec2> out;
    for (const Particle& p : ps->particles())
        out.push_back(p.position);
    return out;
}

TEST_F(ParticleTest, SeededRunsRepeatExactly) {
    auto first = positionsAfterSeededRun(7);
    auto second = positionsAfterSeededRun(7);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // A different seed must change the result, or the equality above would prove nothing.
    EXPECT_NE(first, positionsAfterSeededRun(8));
}

TEST_F(ParticleTest, ParticlesMoveAndMirrorWithTheNode) {
    auto* ps = run(ParticleSystem::create("flour.plist"));
    ps->setPosition(300, 300);
    frames(0.4);
    DrawList before = drawScene();
    ASSERT_GT(before.size(), 3u);

    // No time is stepped between the drawings, so the same particles come in the same order and
    // can be compared by index. Moving the node 30 down, from 300 to 270, adds 30 to the target's
    // y.
    ps->setPosition(350, 270);
    DrawList moved = drawScene();
    ASSERT_EQ(moved.size(), before.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        Vec2 a = centreOf(before[i]), b = centreOf(moved[i]);
        EXPECT_NEAR(b.x - a.x, 50, 1e-3);
        EXPECT_NEAR(b.y - a.y, 30, 1e-3); // target y runs down
    }

    ps->setScaleX(-1);
    DrawList mirrored = drawScene();
    ASSERT_EQ(mirrored.size(), before.size());
    for (size_t i = 0; i < mirrored.size(); ++i) {
        Vec2 a = centreOf(moved[i]), b = centreOf(mirrored[i]);
        // Mirrored about the node at x 350: a particle drawn at 360 lands at 340.
        EXPECT_NEAR(b.x - 350, 350 - a.x, 1e-3);
        EXPECT_NEAR(b.y, a.y, 1e-3);
    }
}

TEST_F(ParticleTest, ResetRestartsAtTheCurrentPosition) {
    auto* ps = run(ParticleSystem::create("sugar.plist", false));
    ps->setPosition(200, 400);
    ps->resetSystem();
    frames(0.5);
    ASSERT_GT(ps->particleCount(), 0u);
    ps->setPosition(800, 100);
    ps->resetSystem();
    EXPECT_EQ(ps->particleCount(), 0u) << "reset clears the old particles";
    frames(0.1);
    ASSERT_GT(ps->particleCount(), 0u);
    for (const DrawCommand& c : drawScene()) {
        Vec2 p = centreOf(c);
        // The old spot is drawn around (200, 240) and the new one around (800, 540), so a particle
        // left at the old place falls far outside these margins.
        EXPECT_NEAR(p.x, 800, 40);
        EXPECT_NEAR(p.y, 640 - 100, 60);
    }
}

TEST_F(ParticleTest, BusyFramesNeverReallocateTheParticles) {
    ParticleConfig c;
    c.maxParticles = 300;
    c.lifespan = 2;
    c.emissionRate = 600;
    auto* ps = run(ParticleSystem::createWithConfig(c));
    // One frame runs first, so that storage set up on the first update is already in place when
    // its address is taken.
    frames(kFrame);
    const Particle* storage = ps->particles().data();
    // 600 births a second over a 2 s life would mean 1200 particles, so the system sits at its cap
    // of 300 while old ones die and new ones take their place.
    frames(3.0);
    EXPECT_EQ(ps->particleCount(), 300u) << "capped at maxParticles";
    EXPECT_EQ(ps->particles().data(), storage);
    EXPECT_EQ(drawScene().size(), 300u);
}

TEST_F(ParticleTest, MissingTextureFileFallsBackToTheShapeWithOneLine) {
    TempDir dir;
    std::string text = kGoodPlist;
    // A name in the assets folder that is not there (whole paths are refused by the parser).
    text.insert(text.find("</dict>"),
                "    <key>textureFileName</key>\n    <string>nothing.png</string>\n");
    const std::string path = dir.write("textured.plist", text);
    TagLog log("PARTICLES");
    auto* ps = run(ParticleSystem::create(path));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("nothing.png"), std::string::npos);
    // Unlike a malformed plist, a missing picture leaves the system valid and drawing.
    EXPECT_TRUE(ps->isValid());
    frames(0.5);
    EXPECT_GT(drawScene().size(), 0u);
}

} // namespace
} // namespace ck
