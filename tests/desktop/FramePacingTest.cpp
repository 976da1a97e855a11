/*
 * Feeds FramePacing made-up times and compares its summary text, so no real clock is involved.
 */
#include "desktop/FramePacing.h"

#include <gtest/gtest.h>

namespace ck {
namespace {

TEST(FramePacing, CountsLateFramesButNotTheTimeSpentInTheBackground) {
    FramePacing pacing;
    double t = 10;
    for (int i = 0; i < 60; ++i, t += 1.0 / 60) {
        pacing.stepped(t);
        if (i % 2 == 0) pacing.presented();
    }
    pacing.stepped(t += 0.03); // a stutter
    pacing.pause();            // minimised for two seconds
    pacing.stepped(t += 2.0);
    pacing.stepped(t += 1.4 / 60); // within the tolerance
    // The first 60 steps end at t = 11; three more make 63 by 13.053. That is 3.053 s, hence 20.6
    // a second. Only the 0.047 s gap is late.
    EXPECT_EQ(pacing.summary(t),
              "63 frames in 3.1 s (20.6 a second), 30 presented (9.8 a second), 1 late");
}

TEST(FramePacing, ARunWithNoFrameSaysSo) {
    EXPECT_EQ(FramePacing().summary(5),
              "0 frames in 0.0 s (0.0 a second), 0 presented (0.0 a second), 0 late");
}

} // namespace
} // namespace ck
