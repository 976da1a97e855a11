// Caps: replay and trace lines are clipped like log lines, so a huge label or name in a
// script costs one short line, not its size again in the trace.
#include "DesktopTestSupport.h"

#include "desktop/Replay.h"

#include <gtest/gtest.h>

namespace ck {
namespace {

TEST(ReplayClip, ALongSnapshotLabelIsClippedLikeALogLine) {
    const std::string label(300, 'l');
    ReplayParseResult r = parseReplay("snapshot " + label + "\n", "clip.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    const std::string& text = r.commands[0].text;
    EXPECT_EQ(text.rfind(std::string(kMaxReplayLabel, 'l'), 0), 0u) << text;
    EXPECT_LT(text.size(), kMaxReplayLabel + 40) << text;
    EXPECT_NE(text.find("300"), std::string::npos) << "says how long it was: " << text;
}

TEST(ReplayClip, AScreenshotFileLongerThanAnyPathIsAnError) {
    ReplayParseResult r = parseReplay(
        "wait 1\nscreenshot " + std::string(kMaxReplayFileName + 1, 'f') + "\n", "clip.txt");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "clip.txt:2: FILE is 4097 bytes long, more than the 4096 a path may have");
}

TEST(ReplayClip, AnUntilSceneNameIsClippedInItsMessage) {
    ReplayParseResult r = parseReplay("until-scene " + std::string(1000, 'n') + "\n", "clip.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_LT(r.commands[0].text.size(), kMaxReplayLabel + 40);
}

TEST(ReplayClip, TheTraceOfAHugeLabelHasOnlyShortLines) {
    test::TempDir dir;
    // As long as a script may be: nearly all of the replay cap in one label.
    test::writeFile(dir.file("label.txt"), "snapshot " + std::string(200 * 1024, 'x') + "\n");
    auto r =
        test::runGame({"--headless", "--data-dir", dir.file("data"), "--start-scene", "Main_Screen",
                       "--replay", dir.file("label.txt"), "--trace", dir.file("t.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(test::readFile(dir.file("t.jsonl")));
    bool snapshot = false;
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        if (e.value("ev", "") != "snapshot") continue;
        snapshot = true;
        EXPECT_LT(line.size(), 4096u);
        EXPECT_LT(e.value("label", "").size(), kMaxReplayLabel + 40) << e.value("label", "");
    }
    EXPECT_TRUE(snapshot);
}

} // namespace
} // namespace ck
