// The very first launch writes its defaults one key and one flush at a time, with
// "isGameLaunchFirstTime" first. A kill between two of those flushes (it takes some 15 ms, and
// the child may well close the game while it starts) leaves the flag set and the other keys
// missing, and no later launch writes them: sound effects stay off and the chips read 0 for
// good unless a later launch fills them in. These cases are the stores such a kill leaves;
// each restart must end with every launch key at its first-run value.
#include "desktop/Harness.h"
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LaunchKey {
    const char* key;
    bool isBool;
    int value; // the first-run value (bools: 0 or 1)
};

// In the order the first launch writes them, after "AdScaleRatio".
const std::vector<LaunchKey> kLaunchWrites = {{"isGameLaunchFirstTime", true, 1},
                                              {"isMusicOn", true, 1},
                                              {"isSoundOn", true, 1},
                                              {"isReviewCancle", false, 0},
                                              {"BestScore", false, 0},
                                              {"Total_Chips", false, 200},
                                              {"Prv_Day", false, 0},
                                              {"Start_Day", false, 0}};

class FirstLaunchCut : public ::testing::TestWithParam<int> {};

TEST_P(FirstLaunchCut, TheRestartEndsWithEveryLaunchKey) {
    const int flushed = GetParam(); // launch keys on disk when the kill came
    ck::GameHarness::Options options;
    options.settings = [flushed](ck::SettingsStore& s) {
        s.setFloat("AdScaleRatio", 1.0f);
        for (int i = 0; i < flushed; ++i) {
            const LaunchKey& k = kLaunchWrites[size_t(i)];
            if (k.isBool)
                s.setBool(k.key, k.value != 0);
            else
                s.setInt(k.key, k.value);
        }
    };
    ck::GameHarness game(options);
    game.advance(0.5);

    const ck::SettingsStore& store = ck::SettingsStore::instance();
    for (const LaunchKey& k : kLaunchWrites) {
        SCOPED_TRACE(k.key);
        ASSERT_TRUE(store.has(k.key));
        if (k.isBool)
            EXPECT_EQ(store.getBool(k.key), k.value != 0);
        else
            EXPECT_EQ(store.getInt(k.key), k.value);
    }
}

// 1 to 7: the flag is on disk, some of the other seven keys are not.
INSTANTIATE_TEST_SUITE_P(KilledAfterFlush, FirstLaunchCut, ::testing::Range(1, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_of_8";
                         });

} // namespace
