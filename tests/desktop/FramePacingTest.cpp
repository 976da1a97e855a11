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

// Sleeps come in whole milliseconds and wake a little late: the frames still come 60 a second.
TEST(FrameDeadline, WholeMillisecondSleepsKeepTheGamesRate) {
    const double interval = 1.0 / 60;
    for (double work : {0.0002, 0.0007, 0.004, 0.012}) {
        SCOPED_TRACE(work);
        FrameDeadline deadline;
        double t = 100;
        const int frames = 600;
        for (int i = 0; i < frames; ++i) {
            t += work;
            const double wait = deadline.waitAfterFrame(t, interval);
            if (wait > 0) t += double(int(wait * 1000)) / 1000 + 0.00008;
        }
        EXPECT_NEAR(frames / (t - 100), 60, 0.2);
    }
}

// A frame that took far too long is not made up for by a burst of frames without a pause.
TEST(FrameDeadline, AFrameFarTooLateStartsAfresh) {
    const double interval = 1.0 / 60;
    FrameDeadline deadline;
    EXPECT_NEAR(deadline.waitAfterFrame(10.001, interval), interval, 1e-9);
    EXPECT_NEAR(deadline.waitAfterFrame(10.5, interval), interval, 1e-9);
    EXPECT_NEAR(deadline.waitAfterFrame(10.5 + interval + 0.005, interval), interval - 0.005, 1e-9);
    deadline.reset();
    EXPECT_NEAR(deadline.waitAfterFrame(20, interval), interval, 1e-9);
}

} // namespace
} // namespace ck
