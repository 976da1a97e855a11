/*
 * Checks by table how volumes and pans become mixer numbers: a volume maps to 0 to 128, a pan to a
 * 0 to 255 level per side, and input out of range or NaN still gives a defined result.
 */
#include "engine/audio/AudioLevels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ck {
namespace {

TEST(AudioLevels, MixerVolumeMapsUnitRangeTo128) {
    struct Case {
        float volume;
        int mixer;
    };
    // 0.3 * 128 = 38.4 becomes 38, and NaN counts as silence.
    for (Case c : {Case{0.0f, 0}, Case{1.0f, 128}, Case{0.5f, 64}, Case{0.3f, 38}, Case{-1.0f, 0},
                   Case{2.0f, 128}, Case{NAN, 0}})
        EXPECT_EQ(AudioLevels::mixerVolume(c.volume), c.mixer) << "volume " << c.volume;
}

TEST(AudioLevels, PanningTurnsDownTheFarSideOnly) {
    struct Case {
        float pan;
        int left, right;
    };
    // At 0.5 the left side gets 255 * 0.5 = 127.5, rounded to 128; NaN falls back to the centre.
    for (Case c :
         {Case{0.0f, 255, 255}, Case{-1.0f, 255, 0}, Case{1.0f, 0, 255}, Case{0.5f, 128, 255},
          Case{-0.5f, 255, 128}, Case{-3.0f, 255, 0}, Case{3.0f, 0, 255}, Case{NAN, 255, 255}}) {
        AudioLevels::Panning p = AudioLevels::panning(c.pan);
        EXPECT_EQ(p.left, c.left) << "pan " << c.pan;
        EXPECT_EQ(p.right, c.right) << "pan " << c.pan;
    }
}

TEST(AudioLevels, ClampVolumeKeepsZeroToOne) {
    struct Case {
        float in, out;
    };
    for (Case c : {Case{0.25f, 0.25f}, Case{-0.1f, 0.0f}, Case{1.01f, 1.0f}, Case{NAN, 0.0f},
                   Case{-INFINITY, 0.0f}})
        EXPECT_FLOAT_EQ(AudioLevels::clampVolume(c.in, "test"), c.out) << "volume " << c.in;
}

} // namespace
} // namespace ck
