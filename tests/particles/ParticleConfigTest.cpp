/*
 * Checks how ParticleSystem::parsePlist turns property list text into a ParticleConfig, and what
 * it reports when it can't. The plist helper wraps a fragment in a fixed header, and that header
 * is what makes the line numbers in the expected messages predictable. One table of fragments
 * drives a test that each value lands in its config field, and a second table drives a test that
 * compares whole error messages. The remaining tests cover the defaults and the derived emission
 * rate, malformed XML, and a seeded run of random edits in which parsing must either succeed or
 * give a message with a line number.
 */
#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

namespace ck {
namespace {

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// One key with its value element, and a predicate that looks at the config field the key must set.
// A predicate is used because the fields differ in type: numbers, colour arrays, a flag, an enum,
// a string and a palette.
struct KeyCase {
    const char* key;
    const char* value; // the value element
    std::function<bool(const ParticleConfig&)> holds;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of KeyCase. Without it a failing case would be printed as raw bytes instead of its key.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.key;
}

class PlistKey : public testing::TestWithParam<KeyCase> {};

// Each case parses a dict that holds only its own key, so a failure points at that key alone. The
// parser's message is streamed into the assertion to show why a value was refused.
TEST_P(PlistKey, ReachesItsField) {
    const KeyCase c = GetParam();
    ParticleConfig cfg;
    std::string error;
    ASSERT_TRUE(ParticleSystem::parsePlist(
        plist(std::string("<key>") + c.key + "</key>" + c.value + "\n"), cfg, error))
        << error;
    EXPECT_TRUE(c.holds(cfg));
}

using C = const ParticleConfig&;
// The predicates compare floats with ==, so a value such as 0.1 must arrive as exactly the float
// 0.1f. maxParticles appears twice because a whole number is accepted both as <integer> and as
// <real>8.0</real>, and the speed case shows that blanks around a number are ignored.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlistKey,
    testing::Values(
        KeyCase{"maxParticles", "<integer>7</integer>", [](C c) { return c.maxParticles == 7; }},
        KeyCase{"maxParticles", "<real>8.0</real>", [](C c) { return c.maxParticles == 8; }},
        KeyCase{"duration", "<real>-1</real>", [](C c) { return c.duration == -1; }},
        KeyCase{"emissionRate", "<integer>30</integer>", [](C c) { return c.emissionRate == 30; }},
        KeyCase{"particleLifespan", "<real>2.5</real>", [](C c) { return c.lifespan == 2.5f; }},
        KeyCase{"particleLifespanVariance", "<real>0.5</real>",
                [](C c) { return c.lifespanVariance == 0.5f; }},
        KeyCase{"angle", "<real>270</real>", [](C c) { return c.angle == 270; }},
        KeyCase{"angleVariance", "<real>15</real>", [](C c) { return c.angleVariance == 15; }},
        KeyCase{"speed", "<real> 12.5 </real>", [](C c) { return c.speed == 12.5f; }},
        KeyCase{"speedVariance", "<real>3</real>", [](C c) { return c.speedVariance == 3; }},
        KeyCase{"gravityx", "<real>-4</real>", [](C c) { return c.gravityX == -4; }},
        KeyCase{"gravityy", "<real>-9.5</real>", [](C c) { return c.gravityY == -9.5f; }},
        KeyCase{"radialAcceleration", "<real>-20</real>", [](C c) { return c.radialAccel == -20; }},
        KeyCase{"radialAccelerationVariance", "<real>2</real>",
                [](C c) { return c.radialAccelVariance == 2; }},
        KeyCase{"tangentialAcceleration", "<real>5</real>",
                [](C c) { return c.tangentialAccel == 5; }},
        KeyCase{"tangentialAccelerationVariance", "<real>1</real>",
                [](C c) { return c.tangentialAccelVariance == 1; }},
        KeyCase{"sourcePositionVariancex", "<real>600</real>",
                [](C c) { return c.sourceVarianceX == 600; }},
        KeyCase{"sourcePositionVariancey", "<real>6</real>",
                [](C c) { return c.sourceVarianceY == 6; }},
        KeyCase{"startParticleSize", "<real>9</real>", [](C c) { return c.startSize == 9; }},
        KeyCase{"startParticleSizeVariance", "<real>2</real>",
                [](C c) { return c.startSizeVariance == 2; }},
        KeyCase{"finishParticleSize", "<real>30</real>", [](C c) { return c.finishSize == 30; }},
        KeyCase{"finishParticleSizeVariance", "<real>4</real>",
                [](C c) { return c.finishSizeVariance == 4; }},
        KeyCase{"rotationStart", "<real>45</real>", [](C c) { return c.rotationStart == 45; }},
        KeyCase{"rotationStartVariance", "<real>10</real>",
                [](C c) { return c.rotationStartVariance == 10; }},
        KeyCase{"rotationEnd", "<real>-90</real>", [](C c) { return c.rotationEnd == -90; }},
        KeyCase{"rotationEndVariance", "<real>11</real>",
                [](C c) { return c.rotationEndVariance == 11; }},
        KeyCase{"startColorRed", "<real>0.25</real>", [](C c) { return c.startColor[0] == 0.25f; }},
        KeyCase{"startColorAlphaVariance", "<real>0.5</real>",
                [](C c) { return c.startColorVariance[3] == 0.5f; }},
        KeyCase{"finishColorBlue", "<real>0</real>", [](C c) { return c.finishColor[2] == 0; }},
        KeyCase{"finishColorGreenVariance", "<real>0.1</real>",
                [](C c) { return c.finishColorVariance[1] == 0.1f; }},
        KeyCase{"swayAmplitude", "<real>12</real>", [](C c) { return c.swayAmplitude == 12; }},
        KeyCase{"swayFrequency", "<real>0.5</real>", [](C c) { return c.swayFrequency == 0.5f; }},
        KeyCase{"blendAdditive", "<true/>", [](C c) { return c.blendAdditive; }},
        KeyCase{"textureShape", "<string>star</string>",
                [](C c) { return c.shape == ParticleShape::Star; }},
        KeyCase{"textureFileName", "<string>dot.png</string>",
                [](C c) { return c.textureFileName == "dot.png"; }},
        KeyCase{"colorPalette", "<string> #FF7AA2  #00ff80 </string>", [](C c) {
                    // The string has outer blanks and a double blank between its entries, yet must
                    // give exactly two colours. Upper and lower case hex digits both count, and
                    // each byte is divided by 255: 7A is 122, giving 122 / 255, and 80 is 128,
                    // giving 128 / 255.
                    return c.palette.size() == 2 && c.palette[0][0] == 1.0f &&
                           c.palette[0][1] == 0x7A / 255.0f && c.palette[1][1] == 1.0f &&
                           c.palette[1][2] == 0x80 / 255.0f;
                }}));

// With no rate in the file, the effective rate is the one that fills the cap within one lifespan:
// 100 particles over a lifespan of 2 seconds would be 50 per second.
TEST(ParticleConfig, EmptyDictGivesTheDefaultsAndRateFollowsLifespan) {
    ParticleConfig cfg;
    std::string error;
    ASSERT_TRUE(ParticleSystem::parsePlist(plist(""), cfg, error)) << error;
    EXPECT_EQ(cfg.maxParticles, 100);
    EXPECT_LT(cfg.duration, 0);
    EXPECT_FLOAT_EQ(cfg.effectiveEmissionRate(), 100.0f / cfg.lifespan);
    // An explicit rate takes precedence over the derived one.
    cfg.emissionRate = 7;
    EXPECT_FLOAT_EQ(cfg.effectiveEmissionRate(), 7);
    // A rate of 0 brings back the derived value, which would divide by the lifespan, so a lifespan
    // of 0 has to be caught and give 0.
    cfg.emissionRate = 0;
    cfg.lifespan = 0;
    EXPECT_EQ(cfg.effectiveEmissionRate(), 0) << "no division by zero";
}

struct BadCase {
    std::string text;
    const char* error; // the whole message
};

class PlistError : public testing::TestWithParam<BadCase> {};

// The message is compared as a whole, so a change of wording in the parser has to be made in the
// table too. The speed is preset to show that a failed parse resets the config instead of leaving
// the caller's old values in it.
TEST_P(PlistError, NamesTheLineAndTheProblem) {
    ParticleConfig cfg;
    cfg.speed = 1234; // must come back as the defaults
    std::string error;
    EXPECT_FALSE(ParticleSystem::parsePlist(GetParam().text, cfg, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(cfg.speed, ParticleConfig{}.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlistError,
    testing::Values(
        BadCase{plist("<key>speed</key>\n<string>x</string>\n"),
                "line 5: expected <real> or <integer> for 'speed', found <string>"},
        BadCase{plist("<key>maxParticles</key>\n<real>2.5</real>\n"),
                "line 5: expected a whole number for 'maxParticles'"},
        BadCase{plist("<key>maxParticles</key><integer>99999</integer>\n"),
                "line 4: 'maxParticles' = 99999 is outside 0 … 10000"},
        BadCase{plist("<key>startColorRed</key><real>1.5</real>\n"),
                "line 4: 'startColorRed' = 1.5 is outside 0 … 1"},
        BadCase{plist("<key>speed</key><real>nan</real>\n"),
                "line 4: 'nan' is not a valid <real> for 'speed'"},
        BadCase{plist("<key>speed</key><real>1e999</real>\n"),
                "line 4: '1e999' is not a valid <real> for 'speed'"},
        BadCase{plist("<key>speeed</key><real>1</real>\n"), "line 4: unknown key 'speeed'"},
        BadCase{plist("<key>speed</key><real>1</real>\n<key>speed</key><real>2</real>\n"),
                "line 5: duplicate key 'speed'"},
        BadCase{plist("<key>speed</key>\n"), "line 4: key 'speed' has no value"},
        BadCase{plist("<real>1</real>\n"), "line 4: expected <key>, found <real>"},
        BadCase{plist("junk\n"), "line 3: unexpected text in <dict>"},
        BadCase{plist("<key>blendAdditive</key><integer>1</integer>\n"),
                "line 4: expected <true/> or <false/> for 'blendAdditive', found <integer>"},
        BadCase{plist("<key>textureShape</key><string>hexagon</string>\n"),
                "line 4: unknown textureShape 'hexagon' (circle, square or star)"},
        BadCase{plist("<key>colorPalette</key><string>#FF7AA2 #12345</string>\n"),
                "line 4: colorPalette entry '#12345' is not #RRGGBB"},
        BadCase{plist("<key>colorPalette</key><string>#FF7AG2</string>\n"),
                "line 4: colorPalette entry '#FF7AG2' is not #RRGGBB"},
        BadCase{plist("<key>colorPalette</key><string> </string>\n"),
                "line 4: colorPalette needs 1 to 16 colours, not 0"},
        BadCase{plist("<key>speed</key><real>1<b/></real>\n"),
                "line 4: expected a plain value for 'speed'"},
        BadCase{"<plist>\n</plist>\n", "line 1: expected <dict> in <plist>"},
        BadCase{"<plist><dict/></plist>\n<plist/>", "line 2: expected a single <plist> element"}));

TEST(ParticleConfig, XmlErrorsCarryTheLineOfTheFault) {
    ParticleConfig cfg;
    std::string error;
    EXPECT_FALSE(
        ParticleSystem::parsePlist(plist("<key>speed</key>\n<real>1</rael>\n"), cfg, error));
    EXPECT_TRUE(std::regex_search(error, std::regex("^line 5: XML error: "))) << error;
}

// Cheap in-process fuzzing: every cut and byte change of a real file is handled.
TEST(ParticleConfig, MangledFilesNeverCrashAndAlwaysExplain) {
    const std::string good = plist("<key>maxParticles</key>\n<integer>50</integer>\n"
                                   "<key>speed</key>\n<real>40.5</real>\n"
                                   "<key>blendAdditive</key>\n<true/>\n"
                                   "<key>textureShape</key>\n<string>circle</string>\n");
    // The fixed seed makes the edits the same in each run, so a failure can be reproduced.
    std::mt19937 random(99);
    const std::regex explained("^line [0-9]+: .+");
    for (int i = 0; i < 3000; ++i) {
        std::string text = good;
        // One to three edits are stacked on the same text, so later ones work on input that is
        // already broken.
        int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs a text that isn't empty, which the check at the end of the loop
            // body ensures for the next edit.
            size_t at = random() % text.size();
            switch (random() % 4) {
            case 0:
                text.resize(at);
                break;
            case 1:
                text[at] = char(random() % 256);
                break;
            case 2:
                // The literal holds nine characters, mostly ones with a meaning in XML. The
                // remainder must match that count, as a larger one would reach the terminating
                // null.
                text.insert(at, 1, "<>/&\"x0 \n"[random() % 9]);
                break;
            case 3:
                // Removes one to eight characters. Near the end, erase stops at the end of the
                // string.
                text.erase(at, 1 + random() % 8);
                break;
            }
            if (text.empty()) text = " ";
        }
        ParticleConfig cfg;
        std::string error;
        if (!ParticleSystem::parsePlist(text, cfg, error)) {
            ASSERT_TRUE(std::regex_search(error, explained)) << error << "\n" << text;
        } else {
            // Some edits leave a file that still parses, for example when a digit changes 50 to
            // 90, so success is allowed but the upper limit must hold.
            EXPECT_LE(cfg.maxParticles, 10000);
        }
    }
}

} // namespace
} // namespace ck
