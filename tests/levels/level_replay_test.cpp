// Every replay script in tests/replays played through the headless runner, once as the game
// guides by default and once with --strict-recipe (the recipe's own guidance): both end where
// the script means to.
#include "support/RunGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ReplayCase {
    const char* script;
    /// What the run needs besides the script (already quoted).
    const char* args;
    /// The scenes the run ends with, in order (all of them when `wholeRun`).
    std::vector<std::string> lastScenes;
    bool wholeRun = false;
    /// How many interstitials and cheers the run has; -1: not counted.
    int ads = -1;
    int cheers = -1;
    const char* why = "";
    /// The executable of the build folder that plays it.
    const char* program = "cupcake-kitchen";
};

const ReplayCase kReplays[] = {
    {"level_1",
     "--start-scene level_1",
     {"level_1", "level_2"},
     false,
     2,
     -1,
     "ads on entry and after the stir"},
    {"level_2", "--start-scene level_2", {"level_2", "level_3"}, false, 1, 1, ""},
    {"level_3", "--start-scene level_3", {"level_3", "level_4"}, true, 1, -1, ""},
    {"level_4", "--start-scene level_4", {"level_5"}, false, -1, -1, ""},
    {"level_5",
     "--start-scene level_5",
     {"level_5", "Game_Over_Scean", "Main_Screen"},
     false,
     1,
     -1,
     "the final view's interstitial"},
    // The scripts other suites check in detail; here only that they still play through.
    {"demo_tour", "--start-scene demo", {"demo"}, true, -1, -1, "", "tests/cupcake-kitchen-demo"},
    {"splash_to_main", "", {"SplashScreen", "Main_Screen"}, true},
    {"review_rate_gate", "--host-online --start-scene level_1 --seed 22", {"level_1"}},
};
// Not played here: they take the pictures of docs/screens/, into the source tree (the first
// two in a window).
const char* const kIntoSourceTree[] = {"overlay_shots", "saved_badge_shot", "pour_shots",
                                       "story_shots"};

struct Run {
    const ReplayCase* replay;
    bool strictRecipe;
};

std::vector<Run> allRuns() {
    std::vector<Run> out;
    for (const ReplayCase& c : kReplays)
        for (bool strict : {false, true})
            out.push_back({&c, strict});
    return out;
}

class LevelReplay : public ::testing::TestWithParam<Run> {};

TEST_P(LevelReplay, PlaysThroughAndEndsWhereItMeansTo) {
    const ReplayCase& c = *GetParam().replay;
    std::string args = std::string(c.args) + " --replay '" +
                       testsupport::replayPath(std::string(c.script) + ".txt") + "'";
    if (GetParam().strictRecipe) args += " --strict-recipe";
    auto run = testsupport::runGame(args, c.program);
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

INSTANTIATE_TEST_SUITE_P(Replays, LevelReplay, ::testing::ValuesIn(allRuns()),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             return std::string(info.param.replay->script) +
                                    (info.param.strictRecipe ? "_strict_recipe" : "");
                         });

// A script added to the folder is played here too.
TEST(LevelReplays, TheTableHasEveryScriptOfTheFolder) {
    std::vector<std::string> inFolder;
    for (const auto& e : std::filesystem::directory_iterator(std::string(CK_TEST_DIR) + "/replays"))
        if (e.path().extension() == ".txt") inFolder.push_back(e.path().stem().string());
    std::vector<std::string> inTable;
    for (const ReplayCase& c : kReplays)
        inTable.push_back(c.script);
    for (const char* script : kIntoSourceTree)
        inTable.push_back(script);
    std::sort(inFolder.begin(), inFolder.end());
    std::sort(inTable.begin(), inTable.end());
    EXPECT_EQ(inTable, inFolder);
}

} // namespace
