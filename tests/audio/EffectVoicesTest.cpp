/*
 * Checks which channel a new effect is given while copies of it, or other files, already sound.
 * Each test keeps its own picture of what sounds and hands it to choose() as a callback, while
 * started() reports each start. The order of starts therefore comes from the calls, and the end of
 * a sound from the callback. Nothing is played and no device is needed.
 */
#include "engine/audio/EffectVoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ck {
namespace {

/// Four channels; `playing` lists what sounds on each ("" for a free one), started in the
/// order given by `starts` (channel numbers, oldest first).
struct VoiceCase {
    const char* what;
    std::vector<std::string> playing;
    std::vector<int> starts;
    std::string file;
    int expected;
};

class EffectVoicesChoice : public ::testing::TestWithParam<VoiceCase> {};

// With a cap of 2 and starts 3, 0, 1, file "a" sounds on channels 3 and 1, so a third "a" takes
// channel 3, the older copy, although channel 2 is free.
TEST_P(EffectVoicesChoice, PicksTheChannel) {
    const VoiceCase& c = GetParam();
    EffectVoices voices(int(c.playing.size()), 2);
    for (int ch : c.starts)
        voices.started(ch, c.playing[size_t(ch)]);
    auto playing = [&](int ch) { return !c.playing[size_t(ch)].empty(); };
    EXPECT_EQ(voices.choose(c.file, playing), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectVoicesChoice,
    ::testing::Values(
        VoiceCase{"all free: the first", {"", "", "", ""}, {}, "a", 0},
        VoiceCase{"one copy: a free channel", {"a", "", "", ""}, {0}, "a", 1},
        VoiceCase{"two copies of two: the older copy", {"b", "a", "", "a"}, {3, 0, 1}, "a", 3},
        VoiceCase{"other files do not count", {"b", "b", "", "a"}, {0, 1, 3}, "a", 2},
        VoiceCase{"all busy: the oldest of any file", {"b", "c", "a", "d"}, {1, 2, 0, 3}, "e", 1},
        VoiceCase{"all busy, capped: the older copy", {"a", "c", "a", "d"}, {1, 2, 0, 3}, "a", 2}));

TEST(EffectVoices, AFinishedCopyNoLongerCounts) {
    EffectVoices voices(4, 2);
    std::vector<bool> sounding(4, false);
    auto playing = [&](int ch) { return bool(sounding[size_t(ch)]); };
    for (int i = 0; i < 2; ++i) {
        int ch = voices.choose("a", playing);
        voices.started(ch, "a");
        sounding[size_t(ch)] = true;
    }
    sounding[0] = false; // the first copy ended on its own
    // Channel 1 still holds one copy, which is under the cap of 2, so the first free channel is
    // taken.
    EXPECT_EQ(voices.choose("a", playing), 0) << "a free channel, nothing replaced";
}

// Twenty repeats cannot fill 32 channels, so it is the cap alone that forces a replacement.
TEST(EffectVoices, KeepsAtMostTheCapOfRapidRepeats) {
    EffectVoices voices(32);
    std::vector<std::string> on(32);
    auto playing = [&](int ch) { return !on[size_t(ch)].empty(); };
    for (int i = 0; i < 20; ++i) {
        int ch = voices.choose("stir", playing);
        ASSERT_GE(ch, 0);
        on[size_t(ch)] = "stir";
        voices.started(ch, "stir");
    }
    int copies = 0;
    for (auto& f : on)
        copies += f == "stir";
    EXPECT_EQ(copies, EffectVoices::kCopiesPerEffect);
}

} // namespace
} // namespace ck
