/*
 * Runs made-up stereo buffers through the Limiter and checks the samples that come out and where
 * the gain ends up. process() works in place on interleaved floats but is told a number of frames,
 * so offsets into a buffer are twice the frame count. A limiter carries its look-ahead and gain
 * from one call to the next, so each test starts with a new one and feeds it in order.
 */
#include "engine/audio/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ck {
namespace {

constexpr int kRate = 44100;

/// Stereo frames of a sine of `amplitude` at 440 Hz.
std::vector<float> sine(float amplitude, int frames) {
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[size_t(i) * 2] = s[size_t(i) * 2 + 1] =
            amplitude * float(std::sin(2 * M_PI * 440.0 * i / kRate));
    return s;
}

float peakOf(const std::vector<float>& s, size_t from = 0) {
    float p = 0;
    // std::max(p, NaN) keeps p, so a NaN passes unnoticed here; a test that may meet one has to
    // check isfinite itself.
    for (size_t i = from; i < s.size(); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(Limiter, BelowTheCeilingTheSoundOnlyComesLater) {
    Limiter limiter;
    const int delay = limiter.settings().lookaheadFrames;
    std::vector<float> in = sine(0.8f, 4000), out = in;
    // In odd pieces, as the device hands them over.
    for (size_t at = 0, piece = 1; at < 4000; at += piece, piece = piece * 3 % 1024 + 1)
        limiter.process(out.data() + at * 2, int(std::min<size_t>(piece, 4000 - at)));
    // What the look-ahead held at the start comes out first, so output frame i is matched with
    // input frame i - delay. Equality can be exact because a gain of 1 leaves a sample unchanged.
    for (int i = delay; i < 4000; ++i)
        ASSERT_EQ(out[size_t(i) * 2], in[size_t(i - delay) * 2]) << "frame " << i;
    EXPECT_EQ(limiter.gain(), 1.0f);
}

struct LoudCase {
    const char* what;
    std::vector<float> samples;
};

class LimiterLoud : public ::testing::TestWithParam<int> {};

std::vector<LoudCase> loudCases() {
    std::vector<LoudCase> cases;
    cases.push_back({"a sine at twice full scale", sine(2.0f, 20000)});
    std::vector<float> spike = sine(0.3f, 20000);
    spike[20000] = 5.0f; // one frame, left only
    cases.push_back({"one spike in quiet sound", spike});
    std::vector<float> step = sine(0.5f, 20000);
    // Float 20000 is the left sample of frame 10000, half way through; 0.5 times 3 gives the 1.5.
    for (size_t i = 20000; i < step.size(); ++i)
        step[i] *= 3.0f;
    cases.push_back({"a sudden jump to 1.5", step});
    std::vector<float> square(40000);
    // A hundred floats are 50 frames, so both channels of a frame share a sign and a full cycle
    // takes 100 frames.
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 100) % 2 ? 1.3f : -1.3f;
    cases.push_back({"a square wave at 1.3", square});
    return cases;
}

TEST_P(LimiterLoud, NothingLeavesAboveTheCeilingAndTheGainGlides) {
    LoudCase c = loudCases()[size_t(GetParam())];
    Limiter limiter;
    const float ceiling = limiter.settings().ceiling;
    std::vector<float> out = c.samples;
    float steepest = 0, last = 1;
    for (size_t at = 0; at < out.size(); at += 2 * 512) {
        int frames = int(std::min<size_t>(512, (out.size() - at) / 2));
        // Frame by frame inside a block too, to watch the gain.
        for (int i = 0; i < frames; ++i) {
            limiter.process(out.data() + at + size_t(i) * 2, 1);
            // Only a falling gain counts: a rise gives a negative difference, which leaves the
            // maximum as it was.
            steepest = std::max(steepest, last - limiter.gain());
            last = limiter.gain();
        }
    }
    EXPECT_LE(peakOf(out), ceiling) << c.what;
    EXPECT_GT(peakOf(out), 0.25f) << c.what << ": the sound still comes through";
    // The dip is spread over the look-ahead rather than taken in one step (a click).
    EXPECT_LE(steepest, 1.0f / float(limiter.settings().lookaheadFrames) + 1e-4f) << c.what;
}

// The parameter is an index into loudCases(), so the range has to match the number of entries
// there.
INSTANTIATE_TEST_SUITE_P(Cases, LimiterLoud, ::testing::Range(0, 4));

TEST(Limiter, TheGainComesBackAfterAPeak) {
    Limiter limiter;
    std::vector<float> s = sine(0.3f, kRate);
    s[200] = 3.0f;
    limiter.process(s.data(), kRate);
    EXPECT_GT(limiter.gain(), 0.99f) << "a second later";
    // A quarter of a second after the peak it is still on its way: no flutter.
    Limiter again;
    std::vector<float> t = sine(0.3f, 11000);
    t[200] = 3.0f;
    again.process(t.data(), 5000);
    EXPECT_LT(again.gain(), 0.99f);
    EXPECT_GT(again.gain(), 0.3f);
}

TEST(Limiter, BrokenSamplesBecomeSilence) {
    Limiter limiter;
    std::vector<float> s = sine(0.5f, 1000);
    s[300] = std::numeric_limits<float>::quiet_NaN();
    s[301] = std::numeric_limits<float>::infinity();
    // Silence is added behind the sine so that its last frames have something to push them on
    // through the look-ahead.
    s.resize(s.size() + 2 * 200, 0.0f);
    limiter.process(s.data(), int(s.size() / 2));
    for (float x : s)
        ASSERT_TRUE(std::isfinite(x));
    EXPECT_LE(peakOf(s), limiter.settings().ceiling);
}

} // namespace
} // namespace ck
