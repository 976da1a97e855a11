// Each level's replay script played through the headless runner, from the level's own scene.
#include "support/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ReplayCase {
    const char* level;
    /// The scenes the run ends with, in order (all of them when `wholeRun`).
    std::vector<std::string> lastScenes;
    bool wholeRun = false;
    /// How many interstitials and cheers the run has; -1: not counted.
    int ads = -1;
    int cheers = -1;
    const char* why = "";
};

const ReplayCase kReplays[] = {
    {"level_1", {"level_1", "level_2"}, false, 2, -1, "ads on entry and after the stir"},
    {"level_2", {"level_2", "level_3"}, false, 1, 1, ""},
    {"level_3", {"level_3", "level_4"}, true, 1, -1, ""},
    {"level_4", {"level_5"}, false, -1, -1, ""},
    {"level_5",
     {"level_5", "Game_Over_Scean", "Main_Screen"},
     false,
     1,
     -1,
     "the final view's interstitial"},
};

class LevelReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(LevelReplay, PlaysIntoTheNextScene) {
    const ReplayCase& c = GetParam();
    auto run = testsupport::runGame(std::string("--start-scene ") + c.level + " --replay '" +
                                    testsupport::replayPath(std::string(c.level) + ".txt") + "'");
    ASSERT_EQ(run.exitCode, 0);
    auto scenes = run.scenes();
    if (c.wholeRun) {
        EXPECT_EQ(scenes, c.lastScenes);
    } else {
        ASSERT_GE(scenes.size(), c.lastScenes.size());
        std::vector<std::string> tail(scenes.end() - long(c.lastScenes.size()), scenes.end());
        EXPECT_EQ(tail, c.lastScenes);
    }
    int ads = 0, cheers = 0;
    for (auto& e : run.trace) {
        if (e.value("ev", "") == "ad" && e.value("call", "") == "showFullAd") ++ads;
        if (e.value("ev", "") == "sound" && e.value("file", "") == "cheer.mp3") ++cheers;
    }
    if (c.ads >= 0) {
        EXPECT_EQ(ads, c.ads) << c.why;
    }
    if (c.cheers >= 0) {
        EXPECT_EQ(cheers, c.cheers);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::ValuesIn(kReplays),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                             return std::string(info.param.level);
                         });

} // namespace
