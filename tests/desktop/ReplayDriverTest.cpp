// The replay driver inside the game harness: ordering, drag timing, until-scene, snapshots,
// screenshots and the ways a script ends.
#include "DesktopTestSupport.h"
#include "desktop/Harness.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ck {
namespace {

using test::RecorderScene;
using test::Seen;

// Length of one frame in seconds. The timing checks use it as their tolerance, since events can
// only happen on frame boundaries.
constexpr double kFrame = 1.0 / 60;

class ReplayDriverTest : public ::testing::Test {
protected:
    // The recorder keeps its event list and its quit flag in static state that outlives each
    // harness. Both are reset before the new harness is built, so nothing from an earlier test
    // leaks in; one test below leaves the quit flag set to true.
    void SetUp() override {
        RecorderScene::registerOnce();
        RecorderScene::seen().clear();
        RecorderScene::quitOnBack() = false;
        GameHarness::Options o;
        o.startScene = "recorder";
        h = std::make_unique<GameHarness>(o);
        // A fatal failure in SetUp makes gtest skip the test body, so no script runs against the
        // wrong scene.
        ASSERT_EQ(h->sceneName(), "recorder");
    }
    void TearDown() override { h.reset(); }
    std::vector<Seen>& seen() { return RecorderScene::seen(); }

    std::unique_ptr<GameHarness> h;
};

TEST_F(ReplayDriverTest, CommandsBetweenWaitsArriveInOrderInOneFrameEachAsItsOwnEvent) {
    // Everything between the two waits belongs to a single frame. The second wait then pushes the
    // last "down" into a later frame.
    RunOutcome out = h->runReplay("wait 0.1\n"
                                  "down 10 20\n"
                                  "snapshot a\n"
                                  "move 30 40\n"
                                  "key back\n"
                                  "move 50 60\n"
                                  "up 70 80\n"
                                  "snapshot b\n"
                                  "wait 0.1\n"
                                  "down 1 1\n");
    ASSERT_TRUE(out.ok()) << out.error;
    ASSERT_EQ(seen().size(), 6u);
    const char* kinds[] = {"began", "moved", "key", "moved", "ended", "began"};
    // The key event has no position, and the recorder is expected to report 0 for it.
    const float xs[] = {10, 30, 0, 50, 70, 1};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen()[i].kind, kinds[i]);
        EXPECT_FLOAT_EQ(seen()[i].x, xs[i]);
        // One touch per event shows that two moves in the same frame are not merged into one
        // delivery.
        if (seen()[i].kind != "key") {
            EXPECT_EQ(seen()[i].touches, 1u);
        }
    }
    // Events 1 to 4 must share the frame of event 0. Event 5 is left out, as it comes after the
    // wait.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(seen()[i].frame, seen()[0].frame);
    // The wait ends in the first frame at or after 0.1 s, so the gap lies from 0.1 up to about
    // 0.1167 s. The 1e-9 absorbs rounding in the summed frame times.
    double gap = seen()[5].time - seen()[4].time;
    EXPECT_GE(gap, 0.1 - 1e-9);
    EXPECT_LT(gap, 0.1 + kFrame);

    // Each snapshot sits between the events around it: the recorder's tag counts events.
    auto snaps = h->events("snapshot");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0]["label"], "a");
    // Only "down" came before snapshot a, so the tag is 1. By snapshot b the down, two moves, the
    // key and the up have arrived, which makes 5.
    EXPECT_EQ(snaps[0]["nodes"][0]["tag"], 1);
    EXPECT_EQ(snaps[1]["label"], "b");
    EXPECT_EQ(snaps[1]["nodes"][0]["tag"], 5);
    EXPECT_DOUBLE_EQ(snaps[0]["t"].get<double>(), seen()[0].time);
    EXPECT_DOUBLE_EQ(snaps[1]["t"].get<double>(), seen()[0].time);
}

TEST_F(ReplayDriverTest, TwoFingersKeepTheirOwnIds) {
    // A line without a finger number means finger 0, so the plain "move 12 22" and the final "up
    // 12 22 0" belong to the same touch. The fingers lift in the opposite order to how they came
    // down, which would show up ids handed out by position.
    RunOutcome out = h->runReplay("down 10 20\n"
                                  "down 300 400 1\n"
                                  "move 12 22\n"
                                  "move 310 390 1\n"
                                  "up 310 390 1\n"
                                  "up 12 22 0\n");
    ASSERT_TRUE(out.ok()) << out.error;
    ASSERT_EQ(seen().size(), 6u);
    const char* kinds[] = {"began", "began", "moved", "moved", "ended", "ended"};
    const int ids[] = {0, 1, 0, 1, 1, 0};
    const float xs[] = {10, 300, 12, 310, 310, 12};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen()[i].kind, kinds[i]);
        EXPECT_EQ(seen()[i].id, ids[i]);
        EXPECT_FLOAT_EQ(seen()[i].x, xs[i]);
    }
}

// One drag line and what it should produce. The second row leaves out steps and duration, so its
// 10 and 0.3 are the defaults.
struct DragCase {
    std::string line;
    int moves;
    double seconds;
    float x1, y1, x2, y2;
};

TEST_F(ReplayDriverTest, DragSpreadsItsMovesEvenlyAndEndsAtTheSecondPoint) {
    const std::vector<DragCase> cases = {
        {"drag 100 100 200 300 4 0.2", 4, 0.2, 100, 100, 200, 300},
        {"drag 0 0 500 100", 10, 0.3, 0, 0, 500, 100},
        {"drag 10 10 20 20 3 0", 3, 0, 10, 10, 20, 20},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.line);
        // All rows run on the same harness, and the recorder would otherwise still hold the events
        // of the previous drag.
        seen().clear();
        RunOutcome out = h->runReplay(c.line + "\n");
        ASSERT_TRUE(out.ok()) << out.error;
        // The two extra events are the "began" before the moves and the "ended" after them.
        ASSERT_EQ(seen().size(), size_t(c.moves + 2));
        const Seen& down = seen().front();
        EXPECT_EQ(down.kind, "began");
        EXPECT_FLOAT_EQ(down.x, c.x1);
        EXPECT_FLOAT_EQ(down.y, c.y1);
        for (int i = 1; i <= c.moves; ++i) {
            SCOPED_TRACE(i);
            // Index 0 is the touch down, so move i sits at index i.
            const Seen& m = seen()[i];
            EXPECT_EQ(m.kind, "moved");
            // Fraction of the way covered after move i. In the first row, move 1 of 4 gives 0.25,
            // which puts it at x = 125 and y = 150.
            float f = float(i) / float(c.moves);
            EXPECT_NEAR(m.x, c.x1 + (c.x2 - c.x1) * f, 1e-3);
            EXPECT_NEAR(m.y, c.y1 + (c.y2 - c.y1) * f, 1e-3);
            // In the first frame at or after its share of the time.
            double due = c.seconds * i / c.moves;
            // In the first row move 1 is due 0.2 * 1 / 4 = 0.05 s after the touch down. It may be
            // up to one frame late but not a full one, hence the 1e-6 taken off the upper limit.
            // With a duration of 0 every move is due at once and must land in the frame of the
            // touch down.
            EXPECT_GE(m.time - down.time, due - 1e-6);
            EXPECT_LT(m.time - down.time, due + kFrame - 1e-6);
        }
        const Seen& up = seen().back();
        EXPECT_EQ(up.kind, "ended");
        EXPECT_FLOAT_EQ(up.x, c.x2);
        EXPECT_FLOAT_EQ(up.y, c.y2);
        // Index c.moves is the last move, so the finger lifts in the very frame that reaches the
        // end point.
        EXPECT_EQ(up.frame, seen()[size_t(c.moves)].frame);
        // The script ends after the frame of its last event.
        EXPECT_DOUBLE_EQ(h->time(), up.time);
    }
}

TEST_F(ReplayDriverTest, HarnessDragMatchesTheReplayDrag) {
    h->drag(0, 0, 100, 50);
    // The harness call takes no steps or duration, yet must give the script's defaults: 1 down, 10
    // moves and 1 up over 0.3 s. Index 10 is therefore the last move, already at the end point.
    ASSERT_EQ(seen().size(), 12u);
    EXPECT_EQ(seen()[0].kind, "began");
    EXPECT_EQ(seen()[11].kind, "ended");
    EXPECT_NEAR(seen()[11].time - seen()[0].time, 0.3, kFrame);
    EXPECT_FLOAT_EQ(seen()[10].x, 100);
    EXPECT_FLOAT_EQ(seen()[10].y, 50);
}

TEST_F(ReplayDriverTest, UntilSceneTimeoutNamesItsLineAndExitsWithThree) {
    double t0 = h->time();
    RunOutcome out = h->runReplay("# waits for a scene that never comes\n"
                                  "wait 0.05\n"
                                  "until-scene SplashScreen 0.5\n"
                                  "down 1 1\n");
    // Exit codes tell the failures apart: 3 for a timeout, 2 for a script that is wrong in itself,
    // and 1 for a screenshot that cannot be written.
    EXPECT_EQ(out.exitCode, 3);
    EXPECT_EQ(out.error, "replay:3: until-scene SplashScreen: timed out after 0.5 s "
                         "(running scene: 'recorder')");
    EXPECT_TRUE(seen().empty()) << "nothing after the timeout is delivered";
    // 0.05 s of waiting plus the 0.5 s timeout. Each of the two can run over to the next frame, so
    // two frames are allowed.
    EXPECT_NEAR(h->time() - t0, 0.55, 2 * kFrame);
    auto errors = h->events("replay_error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["text"], out.error);
}

TEST_F(ReplayDriverTest, UntilSceneOfAnUnknownSceneFailsAtOnce) {
    double t0 = h->time();
    RunOutcome out = h->runReplay("wait 1\nuntil-scene level_9\n");
    EXPECT_EQ(out.exitCode, 2);
    EXPECT_EQ(out.error, "replay:2: until-scene: unknown scene 'level_9'");
    // The bad name stands after a one second wait, yet the clock has not moved: scene names are
    // checked before the first command is played.
    EXPECT_DOUBLE_EQ(h->time(), t0);
}

TEST_F(ReplayDriverTest, ParseErrorsComeBackWithTheirLine) {
    RunOutcome out = h->runReplay("wait 1\n\njump 3\n");
    EXPECT_EQ(out.exitCode, 2);
    // The blank second line counts, so the number matches what an editor shows.
    EXPECT_EQ(out.error, "replay:3: unknown command 'jump'");
}

TEST_F(ReplayDriverTest, SnapshotEventHasTheTraceShape) {
    RunOutcome out = h->runReplay("snapshot shape check\n");
    ASSERT_TRUE(out.ok()) << out.error;
    auto snaps = h->events("snapshot");
    ASSERT_EQ(snaps.size(), 1u);
    const nlohmann::json& e = snaps[0];
    EXPECT_TRUE(e["t"].is_number());
    EXPECT_EQ(e["ev"], "snapshot");
    EXPECT_EQ(e["label"], "shape check");
    EXPECT_EQ(e["scene"], "recorder");
    ASSERT_TRUE(e["nodes"].is_array());
    ASSERT_EQ(e["nodes"].size(), 1u);
    const nlohmann::json& root = e["nodes"][0];
    // Each key has to be present even when it has nothing to say, as with the root's image, which
    // is null rather than left out.
    for (const char* key : {"name", "image", "x", "y", "scaleX", "scaleY", "rotation", "opacity",
                            "visible", "z", "globalZ", "tag", "actions", "children"})
        EXPECT_TRUE(root.contains(key)) << key;
    EXPECT_EQ(root["name"], "recorder");
    EXPECT_TRUE(root["image"].is_null());
    ASSERT_EQ(root["children"].size(), 1u);
    const nlohmann::json& piece = root["children"][0];
    EXPECT_EQ(piece["name"], "piece");
    EXPECT_EQ(piece["image"], "next.png");
    EXPECT_EQ(piece["x"], 100);
    EXPECT_EQ(piece["y"], 200);
    EXPECT_EQ(piece["scaleX"], 1);
    EXPECT_EQ(piece["opacity"], 255);
    EXPECT_EQ(piece["visible"], true);
    EXPECT_EQ(piece["z"], 2);
    EXPECT_EQ(piece["tag"], -1);
    EXPECT_EQ(piece["actions"], 0);
    EXPECT_TRUE(piece["children"].empty());
}

TEST_F(ReplayDriverTest, ScreenshotWritesTheFrameRelativeToTheCurrentFolder) {
    test::TempDir dir;
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    RunOutcome out = h->runReplay("screenshot shot one.png\n");
    // The working folder belongs to the whole process. It is put back before the outcome is
    // checked, because a failing ASSERT would return early and leave later tests in the temporary
    // folder.
    ASSERT_EQ(::chdir(old), 0);
    ASSERT_TRUE(out.ok()) << out.error;
    // Loading the picture back proves that a readable image was written, and that the space in its
    // name was kept.
    auto png = Texture::loadFile(dir.file("shot one.png"));
    EXPECT_EQ(png->width(), 1136);
    EXPECT_EQ(png->height(), 640);
    auto shots = h->events("screenshot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]["ok"], true);
}

TEST_F(ReplayDriverTest, AScreenshotThatCannotBeWrittenFailsNamingItsLine) {
    RunOutcome out = h->runReplay("wait 0.1\nscreenshot /nonexistent/folder/x.png\nwait 5\n");
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.error, "replay:2: screenshot: cannot write '/nonexistent/folder/x.png'");
    // The failure comes soon after 0.1 s. A clock below 1 s shows that the five second wait behind
    // it was not played.
    EXPECT_LT(h->time(), 1.0);
}

TEST_F(ReplayDriverTest, QuitEndsTheScriptAndTheGameMayEndItToo) {
    RunOutcome out = h->runReplay("down 1 1\nquit\nup 1 1\n");
    ASSERT_TRUE(out.ok()) << out.error;
    // The "up" after "quit" must not arrive, so the touch down stays the only event.
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].kind, "began");

    // The back key makes the recorder call requestQuit(): the run stops after that frame.
    RecorderScene::quitOnBack() = true;
    double t0 = h->time();
    out = h->runReplay("key back\nwait 5\n");
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_DOUBLE_EQ(h->time(), t0 + kFrame);
}

TEST_F(ReplayDriverTest, AScriptEndsAfterTheFrameOfItsLastCommand) {
    double t0 = h->time();
    // The wait starts in the script's first frame and ends 0.2 s later.
    ASSERT_TRUE(h->runReplay("wait 0.2\n").ok());
    // One frame for the start of the script and 0.2 s for the wait, which is 12 frames: 13 frames
    // or about 0.2167 s in all.
    EXPECT_NEAR(h->time() - t0, kFrame + 0.2, 1e-6);
    t0 = h->time();
    // A script without commands still runs one frame.
    ASSERT_TRUE(h->runReplay("# nothing but a comment\n").ok());
    EXPECT_DOUBLE_EQ(h->time(), t0 + kFrame);
}

} // namespace
} // namespace ck
