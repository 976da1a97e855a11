// A whole autoplayed game listened to: the sound calls of its trace mixed the way the device
// mixes them (float sum, the same effect voices, the same limiter) and measured per scene.
// Also the loudest thing a child can do: stir six times a second for five seconds.
#include "GamePlaythrough.h"

#include "engine/audio/Limiter.h"
#include "engine/audio/MixFormat.h"
#include "support/OfflineMix.h"
#include "engine/audio/SdlMixerAudio.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kStirSound = "put_cloths_in_basket.mp3";
constexpr const char* kMusic = "bg_music.mp3";
constexpr int kBlocksPerSecond = ck::MixFormat::kRate / ck::OfflineMix::kBlockFrames;

// Loudness of every scene while it shows, RMS of the whole mix in dBFS. The music alone sits
// near -33; a busy level with its effects near -22. A scene outside the band is a level gone
// missing or a sound far too loud.
constexpr double kSceneQuietest = -36;
constexpr double kSceneLoudest = -16;
// The music is there all the time once it has started (its quietest passages included).
constexpr double kMusicFloor = -50;
// Each effect's loudest 10 ms in its first half second stands this far above the music under
// it (they are mixed about 17 dB apart; the softest, the stirring spoon, stands about 12 dB
// over it).
constexpr double kEffectOverMusic = 10;
constexpr double kEffectLooked = 0.5;
// Effects the game stops sooner than this (the play button's sparkle, cut by Level 1's start)
// are not heard at all and are not judged.
constexpr double kEffectShortest = 0.05;
// The limiter works only on peaks: the gain is below -1 dB in so few blocks that it cannot be
// heard as pumping.
constexpr double kMostLimitedShare = 0.01;

double dbfs(double squares, double samples) {
    if (samples <= 0 || squares <= 0) return -120;
    return 10 * std::log10(squares / samples);
}

struct SceneSpan {
    std::string name;
    double from = 0;
    double to = 0;
};

struct EffectStart {
    std::string file;
    double at = 0;
    /// When it stops sounding at the latest: the next stop of all effects.
    double until = 1e9;
};

struct GameMix {
    std::unique_ptr<ck::OfflineMix> mix;
    std::vector<SceneSpan> scenes;
    std::vector<EffectStart> effects;
    double musicFrom = -1;
};

/// Feeds the trace's sound calls to an offline mix, in order.
GameMix mixTrace(const std::vector<nlohmann::json>& trace, ck::OfflineMix::Options options) {
    GameMix out;
    out.mix = std::make_unique<ck::OfflineMix>(CK_SOURCE_ASSETS_DIR, options);
    ck::OfflineMix& mix = *out.mix;
    double end = 0;
    for (const auto& e : trace) {
        std::string ev = e.value("ev", "");
        double t = e.value("t", 0.0);
        end = std::max(end, t);
        if (ev == "scene") {
            if (!out.scenes.empty()) out.scenes.back().to = t;
            out.scenes.push_back({e.value("name", ""), t, t});
        } else if (ev == "music") {
            if (out.musicFrom < 0) out.musicFrom = t;
            mix.playMusic(t, e.value("file", ""), e.value("loop", false));
        } else if (ev == "sound") {
            out.effects.push_back({e.value("file", ""), t});
            mix.playEffect(t, e.value("file", ""), e.value("loop", false), e.value("pan", 0.0f),
                           e.value("gain", 1.0f));
        } else if (ev == "audio") {
            std::string call = e.value("call", "");
            float value = e["value"].is_number() ? e["value"].get<float>() : 0.0f;
            if (call == "setBackgroundMusicVolume")
                mix.setMusicVolume(t, value);
            else if (call == "setEffectsVolume")
                mix.setEffectsVolume(t, value);
            else if (call == "stopAllEffects") {
                mix.stopEffects(t);
                for (EffectStart& started : out.effects)
                    started.until = std::min(started.until, t);
            } else if (call == "pauseAllEffects")
                mix.pauseEffects(t);
            else if (call == "resumeAllEffects")
                mix.resumeEffects(t);
            else if (call == "pauseBackgroundMusic")
                mix.pauseMusic(t);
            else if (call == "resumeBackgroundMusic")
                mix.resumeMusic(t);
        }
    }
    // Let the last sounds ring out.
    end += 3;
    if (!out.scenes.empty()) out.scenes.back().to = end;
    mix.finish(end);
    return out;
}

/// Sums of the blocks between two moments.
struct Span {
    double out = 0, music = 0, effects = 0;
    float peak = 0, peakBeforeLimit = 0;
    long long clipped = 0, samples = 0, limitedBlocks = 0, touchedBlocks = 0, blocks = 0;
    double outDb() const { return dbfs(out, double(samples)); }
    double musicDb() const { return dbfs(music, double(samples)); }
    double effectsDb() const { return dbfs(effects, double(samples)); }
};

Span measure(const ck::OfflineMix& mix, double from, double to) {
    Span s;
    const auto& blocks = mix.blocks();
    size_t a = size_t(std::max(0.0, from) * kBlocksPerSecond);
    size_t b = std::min(blocks.size(), size_t(std::max(0.0, to) * kBlocksPerSecond));
    for (size_t i = a; i < b; ++i) {
        const auto& k = blocks[i];
        s.out += k.outSquares;
        s.music += k.musicSquares;
        s.effects += k.effectSquares;
        s.peak = std::max(s.peak, k.peak);
        s.peakBeforeLimit = std::max(s.peakBeforeLimit, k.peakBeforeLimit);
        s.clipped += k.clipped;
        s.limitedBlocks += k.minGain < 0.891f;
        s.touchedBlocks += k.minGain < 0.999f;
        ++s.blocks;
        s.samples += 2LL * ck::OfflineMix::kBlockFrames;
    }
    return s;
}

/// SDL_mixer open in the game's format, on the dummy driver: the decoder of the offline mix.
class GameMixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        s_device = new ck::SdlMixerAudio();
    }
    static void TearDownTestSuite() {
        delete s_device;
        s_device = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_device->hasDevice()); }

    static std::vector<nlohmann::json>& gameTrace() {
        static std::optional<std::vector<nlohmann::json>> trace;
        if (trace) return *trace;
        e2e::TempDir dir;
        e2e::AdConfigService service;
        std::string cmd = std::string("'") + CK_BINARY_DIR +
                          "/cupcake-kitchen' --headless --autoplay --games 1 --seed 7" +
                          " --data-dir '" + dir.file("data") + "' --trace '" +
                          dir.file("trace.jsonl") + "' --ad-config-url '" + service.url() + "' >'" +
                          dir.file("out.txt") + "' 2>&1";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        trace = e2e::readTrace(dir.file("trace.jsonl"));
        return *trace;
    }

    /// The stirring at six swings a second for five seconds, over the music at the game's
    /// levels.
    static std::vector<nlohmann::json> fastStirring() {
        std::vector<nlohmann::json> trace = {
            {{"ev", "audio"}, {"call", "setBackgroundMusicVolume"}, {"value", 0.3}, {"t", 0.0}},
            {{"ev", "music"}, {"file", kMusic}, {"loop", true}, {"t", 0.0}},
            {{"ev", "scene"}, {"name", "level_1"}, {"t", 0.0}}};
        for (int i = 0; i < 30; ++i)
            trace.push_back({{"ev", "sound"},
                             {"file", kStirSound},
                             {"loop", false},
                             {"pan", 0.0},
                             {"gain", 1.0},
                             {"t", 1.0 + i / 6.0}});
        return trace;
    }

    static void print(const char* what, const Span& s) {
        std::printf("[mix] %-16s %6.1f dBFS  music %6.1f  effects %6.1f  peak %.3f (sum %.3f)"
                    "  clipped %lld  limited %.2f%% (any gain change %.2f%%)\n",
                    what, s.outDb(), s.musicDb(), s.effectsDb(), double(s.peak),
                    double(s.peakBeforeLimit), s.clipped,
                    s.blocks ? 100.0 * double(s.limitedBlocks) / double(s.blocks) : 0.0,
                    s.blocks ? 100.0 * double(s.touchedBlocks) / double(s.blocks) : 0.0);
    }

    static ck::SdlMixerAudio* s_device;
};

ck::SdlMixerAudio* GameMixTest::s_device = nullptr;

TEST_F(GameMixTest, AWholeGameNeverClipsAndEveryScenePlaysInItsBand) {
    const auto& trace = gameTrace();
    ASSERT_FALSE(trace.empty());
    GameMix game = mixTrace(trace, {});
    EXPECT_TRUE(game.mix->missing().empty()) << game.mix->missing().front();
    ASSERT_GE(game.scenes.size(), 8u);

    Span whole = measure(*game.mix, 0, game.mix->seconds());
    print("whole game", whole);
    EXPECT_EQ(whole.clipped, 0) << "samples at full scale";
    EXPECT_LE(whole.peak, ck::Limiter::Settings{}.ceiling + 1e-6f);
    EXPECT_LE(double(whole.limitedBlocks), kMostLimitedShare * double(whole.blocks))
        << "the limiter pulls the gain below -1 dB too often: it would be heard";

    // The same game as SDL_mixer alone mixes it (every copy, no limiter), for comparison.
    GameMix raw = mixTrace(trace, {.copiesPerEffect = 0, .limit = false});
    print("  without either", measure(*raw.mix, 0, raw.mix->seconds()));

    for (const SceneSpan& scene : game.scenes) {
        // The splash plays before the music starts and has no sound of its own.
        if (scene.name == "SplashScreen") continue;
        Span s = measure(*game.mix, scene.from, scene.to);
        print(scene.name.c_str(), s);
        print("  without either", measure(*raw.mix, scene.from, scene.to));
        EXPECT_GE(s.outDb(), kSceneQuietest) << scene.name;
        EXPECT_LE(s.outDb(), kSceneLoudest) << scene.name;
    }
}

TEST_F(GameMixTest, MusicPlaysThroughoutAndEveryEffectIsHeardOverIt) {
    GameMix game = mixTrace(gameTrace(), {});
    ASSERT_GE(game.musicFrom, 0) << "the music never started";
    for (double t = game.musicFrom; t + 1 <= game.mix->seconds(); t += 1) {
        Span s = measure(*game.mix, t, t + 1);
        ASSERT_GE(s.musicDb(), kMusicFloor) << "no music in the second from " << t;
    }
    std::map<std::string, double> quietest;
    const auto& blocks = game.mix->blocks();
    for (const EffectStart& e : game.effects) {
        double until = std::min(e.at + kEffectLooked, e.until);
        if (until - e.at < kEffectShortest) continue;
        double loudest = 0;
        for (size_t i = size_t(e.at * kBlocksPerSecond);
             i < std::min(blocks.size(), size_t(until * kBlocksPerSecond)); ++i)
            loudest = std::max(loudest, blocks[i].effectSquares);
        double over = dbfs(loudest, 2.0 * ck::OfflineMix::kBlockFrames) -
                      measure(*game.mix, e.at, until).musicDb();
        auto it = quietest.find(e.file);
        if (it == quietest.end() || over < it->second) quietest[e.file] = over;
    }
    for (const auto& [file, over] : quietest) {
        std::printf("[mix] %-34s %+5.1f dB over the music\n", file.c_str(), over);
        EXPECT_GE(over, kEffectOverMusic) << file;
    }
}

TEST_F(GameMixTest, StirringSixTimesASecondStaysUnderFullScale) {
    GameMix capped = mixTrace(fastStirring(), {});
    Span s = measure(*capped.mix, 1, 6);
    print("stirring 6/s", s);
    EXPECT_EQ(s.clipped, 0);
    EXPECT_LE(s.peak, ck::Limiter::Settings{}.ceiling + 1e-6f);
    EXPECT_LE(capped.mix->mostCopies(kStirSound), ck::EffectVoices::kCopiesPerEffect);
    EXPECT_GE(s.effectsDb() - s.musicDb(), kEffectOverMusic) << "the stirring is still heard";

    // The same stirring mixed as SDL_mixer alone would: every copy, no limiter. It goes past
    // full scale, which is what the cap and the limiter are for.
    GameMix raw = mixTrace(fastStirring(), {.copiesPerEffect = 0, .limit = false});
    Span r = measure(*raw.mix, 1, 6);
    print("  without either", r);
    EXPECT_GT(r.clipped, 0);
    EXPECT_GT(raw.mix->mostCopies(kStirSound), ck::EffectVoices::kCopiesPerEffect);
}

} // namespace
