#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ck {
namespace {

// Every sound the game names, letter for letter.
const std::vector<std::string> kSounds = {
    "Kids Cheering Sound Effect.mp3",
    "Microwave-.mp3",
    "Pouring Drink.mp3",
    "add flour.mp3",
    "bg_music.mp3",
    "blender.mp3",
    "cheer.mp3",
    "cloth_in_bucket_put_sound.mp3",
    "cut.mp3",
    "egg break.mp3",
    "fold_1.mp3",
    "good job.mp3",
    "open_oven.mp3",
    "particle1.mp3",
    "particle_sparkle.mp3",
    "pimple pik.mp3",
    "put_cloths_in_basket.mp3",
    "tap button.mp3",
    "title.mp3",
    "well_done.mp3",
    "wow.mp3",
};

// Lets unique_ptr free a chunk through SDL_mixer. A failed load gives an empty pointer, for which
// the deleter is not called.
struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;

/// Decodes the assets exactly as the game's player does (Mix_LoadWAV on an opened device).
class SoundAssets : public ::testing::Test {
protected:
    void SetUp() override {
        test::useDummyAudioDriver();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        Uint16 format = 0;
        // The device may differ from what was requested, so the real values are kept. The result
        // is the number of times audio was opened, hence 1.
        ASSERT_EQ(Mix_QuerySpec(&m_rate, &format, &m_channels), 1);
        // samples() reads 16-bit integers and seconds() counts 2 bytes a sample, so another format
        // would make both wrong.
        ASSERT_EQ(format, AUDIO_S16SYS);
    }
    // Closed in the reverse order of opening. The chunks are locals of the test bodies and are
    // already freed by now.
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    Chunk load(const std::string& name) {
        return Chunk(Mix_LoadWAV((test::assetDir() + "/" + name).c_str()));
    }
    double seconds(const Mix_Chunk& c) const {
        // alen is in bytes: at 44100 Hz in stereo, 176400 of them are one second.
        return double(c.alen) / (double(m_rate) * m_channels * 2);
    }
    /// The first channel of the decoded chunk.
    std::vector<double> samples(const Mix_Chunk& c) const {
        const auto* s = reinterpret_cast<const int16_t*>(c.abuf);
        size_t frames = c.alen / (2 * size_t(m_channels));
        std::vector<double> out(frames);
        // Channels are interleaved, so a step of m_channels stays on the first; dividing by 32768
        // brings the values into the range -1 to just under 1.
        for (size_t i = 0; i < frames; ++i)
            out[i] = s[i * size_t(m_channels)] / 32768.0;
        return out;
    }

    int m_rate = 0;
    int m_channels = 0;
};

TEST_F(SoundAssets, EverySoundDecodes) {
    // Failures are gathered so that one run names all the bad files, not just the first.
    std::string failures;
    for (const auto& name : kSounds) {
        Chunk c = load(name);
        if (!c)
            failures += "\n  " + name + ": " + Mix_GetError();
        else if (c->alen == 0)
            failures += "\n  " + name + ": decodes to nothing";
    }
    EXPECT_TRUE(failures.empty()) << "sounds that do not decode:" << failures;
}

TEST_F(SoundAssets, EffectsAreShortAndTheTuneIsLong) {
    for (const auto& name : kSounds) {
        Chunk c = load(name);
        ASSERT_TRUE(c) << name << ": " << Mix_GetError();
        double s = seconds(*c);
        if (name == "bg_music.mp3")
            EXPECT_GE(s, 30.0) << name;
        else
            EXPECT_TRUE(s >= 0.1 && s <= 3.5) << name << " lasts " << s << " s";
    }
}

TEST_F(SoundAssets, NoEffectIsMuchLouderThanTheOthers) {
    std::vector<std::pair<std::string, double>> levels;
    for (const auto& name : kSounds) {
        if (name == "bg_music.mp3") continue;
        Chunk c = load(name);
        ASSERT_TRUE(c) << name;
        auto x = samples(*c);
        double sum = 0;
        for (double v : x)
            sum += v * v;
        // The RMS level in dB. The tiny addend keeps silence at about -240 dB, where log10(0)
        // would give minus infinity and spoil the mean.
        levels.emplace_back(name, 20 * std::log10(std::sqrt(sum / double(x.size())) + 1e-12));
    }
    double mean = 0;
    for (auto& [n, l] : levels)
        mean += l / double(levels.size());
    // Each effect stays within 2 dB of the mean, so two of them can be at most 4 dB apart. A new
    // file moves the mean for all.
    for (auto& [n, l] : levels)
        EXPECT_NEAR(l, mean, 2.0) << n << " RMS " << l << " dB";
}

/// No sample of any sound sits at full scale: the generator keeps a ceiling under it.
TEST_F(SoundAssets, NoSampleIsClipped) {
    for (const auto& name : kSounds) {
        Chunk c = load(name);
        ASSERT_TRUE(c) << name;
        auto x = samples(*c);
        size_t clipped = size_t(std::count_if(
            x.begin(), x.end(), [](double v) { return std::abs(v) >= 32767.0 / 32768.0; }));
        EXPECT_EQ(clipped, 0u) << name;
    }
}

/// The spoken praise fades out instead of stopping: from its last moment within 20 dB of its
/// loudest down to 60 dB under it lie 30 ms at least, and the level (RMS of 10 ms, every
/// millisecond) falls by no more than 3 dB from one millisecond to the next.
TEST_F(SoundAssets, ThePraiseFadesOutSoftly) {
    constexpr double kTopDb = 20, kFloorDb = 60, kLongestFallDb = 3, kShortestTail = 0.030;
    for (const std::string name : {"good job.mp3", "wow.mp3", "well_done.mp3"}) {
        Chunk c = load(name);
        ASSERT_TRUE(c) << name;
        auto x = samples(*c);
        size_t window = size_t(m_rate) / 100, step = size_t(m_rate) / 1000;
        std::vector<double> level;
        for (size_t i = 0; i + window <= x.size(); i += step) {
            double s = 0;
            for (size_t k = i; k < i + window; ++k)
                s += x[k] * x[k];
            level.push_back(10 * std::log10(s / double(window) + 1e-20));
        }
        ASSERT_FALSE(level.empty()) << name;
        double top = *std::max_element(level.begin(), level.end());
        size_t last = 0;
        for (size_t i = 0; i < level.size(); ++i)
            if (level[i] >= top - kTopDb) last = i;
        size_t end = last;
        while (end + 1 < level.size() && level[end] >= top - kFloorDb)
            ++end;
        double fall = 0;
        for (size_t i = last; i < end; ++i)
            fall = std::max(fall, level[i] - level[i + 1]);
        EXPECT_LE(fall, kLongestFallDb) << name << ": a step of the tail";
        EXPECT_GE(double(end - last) / 1000, kShortestTail) << name << ": the tail's length";
        EXPECT_LT(level[end], top - kFloorDb) << name << ": the file ends before its tail does";
    }
}

/// A loop must lead from its last sample into its first like any two neighbours do: the jump
/// across the seam is no bigger than the largest steps inside the file.
TEST_F(SoundAssets, LoopsAreSeamless) {
    for (const std::string name : {"bg_music.mp3", "Microwave-.mp3"}) {
        Chunk c = load(name);
        ASSERT_TRUE(c) << name;
        auto x = samples(*c);
        // energy() reads 1024 samples from each end; the check also keeps x.size() - 1024 from
        // wrapping around.
        ASSERT_GT(x.size(), 4096u) << name;
        std::vector<double> steps(x.size() - 1);
        for (size_t i = 0; i + 1 < x.size(); ++i)
            steps[i] = std::abs(x[i + 1] - x[i]);
        // Finds the step that 99.9 percent do not exceed, without a full sort: of 44100 steps it
        // is index 44055, with 44 after it. A few odd jumps inside the file therefore do not
        // loosen the limit.
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 999 / 1000),
                         steps.end());
        double typical = steps[steps.size() * 999 / 1000];
        double seam = std::abs(x.front() - x.back());
        EXPECT_LE(seam, typical) << name << ": first " << x.front() << ", last " << x.back();
        // Silence padded at either end (a decoder that ignores the encoder delay) would be a
        // gap in the loop: the ends must carry sound.
        auto energy = [&](size_t from) {
            // The RMS of 1024 samples, so one stray sample near zero does not count as silence;
            // the limit of 0.001 is about -60 dB of full scale.
            double s = 0;
            for (size_t i = from; i < from + 1024; ++i)
                s += x[i] * x[i];
            return std::sqrt(s / 1024);
        };
        EXPECT_GT(energy(0), 1e-3) << name << " starts with silence";
        EXPECT_GT(energy(x.size() - 1024), 1e-3) << name << " ends with silence";
    }
}

} // namespace
} // namespace ck
