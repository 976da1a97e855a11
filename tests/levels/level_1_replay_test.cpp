// The Level 1 replay script through the headless runner.
#include "support/RunGame.h"

#include <gtest/gtest.h>

// Judges the whole run by its exit code and trace: the last two scenes must be level_1 then
// level_2, and exactly two showFullAd calls may appear between start and exit.
TEST(Level1Replay, PlaysThroughToLevel2) {
    auto run = testsupport::runGame("--start-scene level_1 --replay '" +
                                    testsupport::replayPath("level_1.txt") + "'");
    ASSERT_EQ(run.exitCode, 0);
    auto scenes = run.scenes();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2], "level_1");
    EXPECT_EQ(scenes.back(), "level_2");
    int ads = 0;
    for (auto& e : run.trace)
        if (e.value("ev", "") == "ad" && e.value("call", "") == "showFullAd") ++ads;
    EXPECT_EQ(ads, 2) << "on entry and after the stir";
}
