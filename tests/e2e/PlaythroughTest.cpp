// Whole games played by the autoplayer, headless: through the real executable and in-process
// through the harness, both with seed 7 and two games in a row.
#include "GamePlaythrough.h"

#include "desktop/Harness.h"
#include "engine/core/Sprite.h"
#include "engine/platform/RunControl.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Both runs play this many games, and the expected scene, request and photo counts are derived
// from it. The text searched for in the executable's output spells the number out, so it has to
// change together with this one.
constexpr int kGames = 2;
constexpr uint64_t kSeed = 7;
constexpr const char* kPhoto = "Cake_Decoration_Photo.png";
// Interstitials are asked for this long after their cause; one frame either way is the
// frame the cause lands in.
constexpr double kAdDelay = 0.7;
// One and a half frames is 0.025 s: a request one frame off (about 0.017 s) passes, while one two
// frames off (about 0.033 s) fails.
constexpr double kFrameSlack = 1.5 / 60;
// Far more virtual time than two games need: a stuck autoplayer ends the loop, not the test.
constexpr double kVirtualLimit = 1500;

// --- The executable ---------------------------------------------------------------------------

struct ExecutableRun {
    // Stays -1 unless the process ended by exiting normally, so a run that never got that far
    // cannot look like success.
    int exitCode = -1;
    std::vector<nlohmann::json> trace;
    std::string output;
    std::shared_ptr<ck::Texture> lastPhoto;
    int configRequests = 0;
};

// The process is started on the first call only; the result is kept in a static, so the tests
// share one run and must not depend on their order. The folder and the service are locals that
// vanish on return, so the trace, output, photo and request count are copied into the result
// first.
ExecutableRun& executableRun() {
    static std::optional<ExecutableRun> run;
    if (run) return *run;
    run.emplace();
    e2e::TempDir dir;
    e2e::AdConfigService service;
    std::string cmd = std::string("'") + CK_BINARY_DIR + "/cupcake-kitchen' --headless --autoplay" +
                      " --games " + std::to_string(kGames) + " --seed " + std::to_string(kSeed) +
                      " --data-dir '" + dir.file("data") + "' --trace '" + dir.file("trace.jsonl") +
                      "' --ad-config-url '" + service.url() + "' >'" + dir.file("out.txt") +
                      "' 2>&1";
    // Blocks until the process ends, while the service answers from its own thread. The value
    // returned is a wait status and not the exit code, which is why it is unpacked with the macros
    // below.
    int status = std::system(cmd.c_str());
    run->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run->trace = e2e::readTrace(dir.file("trace.jsonl"));
    std::ifstream out(dir.file("out.txt"));
    run->output.assign(std::istreambuf_iterator<char>(out), {});
    run->lastPhoto = ck::Texture::loadFile(dir.file("data") + "/" + kPhoto);
    run->configRequests = service.requests();
    return *run;
}

// --- In-process -------------------------------------------------------------------------------

/// What the end scene showed in one game, and when its photo was written.
struct EndScene {
    double photoWrittenAt = -1;
    double enteredAt = -1;
    std::shared_ptr<ck::Texture> photoOnDisk;
    std::shared_ptr<ck::Texture> shown;
};

struct HarnessRun {
    std::vector<nlohmann::json> trace;
    std::vector<EndScene> endScenes;
    bool quit = false;
};

// Plays the games once and shares the result between tests, as the executable's run does. After
// every step it samples the photo's time stamp and the scene name, because both photos go to the
// same path and the first is gone once the second is written. The service is declared before the
// harness, so it is destroyed after it and can answer for as long as the harness lives.
HarnessRun& harnessRun() {
    static std::optional<HarnessRun> run;
    if (run) return *run;
    run.emplace();
    e2e::AdConfigService service;
    ck::GameHarness::Options options;
    options.seed = kSeed;
    options.launch = {
        {"autoplay", "1"}, {"games", std::to_string(kGames)}, {"ad-config-url", service.url()}};
    ck::GameHarness h(options);
    const std::filesystem::path photo = h.dataDir() + kPhoto;

    // Empty until the photo is first seen, and an empty optional differs from any time stamp, so
    // the first write counts as a change too.
    std::optional<std::filesystem::file_time_type> lastWrite;
    double writtenAt = -1;
    std::string scene = h.sceneName();
    while (!ck::quitRequested() && h.time() < kVirtualLimit) {
        h.step();
        // The file does not exist until a game has saved it. With the error code, a missing file
        // leaves ec set and the frame is skipped; the other overload would throw.
        std::error_code ec;
        auto stamp = std::filesystem::last_write_time(photo, ec);
        if (!ec && stamp != lastWrite) {
            lastWrite = stamp;
            // Virtual time, comparable with the time a scene is entered; the file's own stamp is
            // wall-clock time and serves only to notice a change.
            writtenAt = h.time();
        }
        std::string now = h.sceneName();
        if (now == scene) continue;
        scene = now;
        if (now != "Game_Over_Scean") continue;
        // The end scene has just read the photo: what it shows and what lies on disk.
        EndScene end;
        end.photoWrittenAt = writtenAt;
        end.enteredAt = h.time();
        // Loaded now, since the next game saves over the same file; loading after the loop would
        // give both entries the last photo.
        end.photoOnDisk = ck::Texture::loadFile(photo.string());
        if (auto* picture = h.findAs<ck::Sprite>("picture")) end.shown = picture->getTexture();
        run->endScenes.push_back(end);
    }
    // Tells the two ways out of the loop apart: false means the virtual time limit was reached
    // first.
    run->quit = ck::quitRequested();
    run->trace = h.events();
    return *run;
}

// The sizes are compared first because std::equal reads as many pixels from b as a holds.
bool samePixels(const ck::Texture& a, const ck::Texture& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    return std::equal(a.pixels(), a.pixels() + size_t(a.width()) * a.height(), b.pixels());
}

// Walks the size of a, so b must be at least as large; the caller asserts equal sizes beforehand.
size_t differingPixels(const ck::Texture& a, const ck::Texture& b) {
    size_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// --- Tests ------------------------------------------------------------------------------------

TEST(Playthrough, ExecutableEndsCleanlyAfterTwoGames) {
    const ExecutableRun& run = executableRun();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("finished 2 game(s)"), std::string::npos) << run.output;
    EXPECT_GE(run.configRequests, 1) << "the ad configuration went to the loopback service";
    bool fetched = false;
    // One successful reply among the finished requests is enough.
    for (const auto& e : e2e::only(run.trace, "http_done"))
        fetched = fetched || e.value("status", 0) == 200;
    EXPECT_TRUE(fetched);
}

TEST(Playthrough, ScenesFollowTheGameFlowTwice) {
    // For two games the list has 2 + 2 × 7 = 16 scenes.
    EXPECT_EQ(e2e::sceneOrder(executableRun().trace), e2e::expectedScenes(kGames));
    EXPECT_EQ(e2e::sceneOrder(harnessRun().trace), e2e::expectedScenes(kGames));
    EXPECT_TRUE(harnessRun().quit) << "the autoplayer asked to quit after the last game";
}

TEST(Playthrough, NoErrorIsLogged) {
    EXPECT_EQ(e2e::errorLines(executableRun().trace), std::vector<std::string>{});
    EXPECT_EQ(e2e::errorLines(harnessRun().trace), std::vector<std::string>{});
}

TEST(Playthrough, InProcessRunIsTheSameGameAsTheExecutable) {
    auto times = [](const std::vector<nlohmann::json>& trace) {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& e : e2e::only(trace, "scene"))
            out.emplace_back(e.value("name", ""), e.value("t", 0.0));
        return out;
    };
    // Names and times are compared exactly, without a tolerance, so one frame of drift between the
    // two runs fails here.
    EXPECT_EQ(times(executableRun().trace), times(harnessRun().trace));
    ASSERT_EQ(harnessRun().endScenes.size(), size_t(kGames));
    ASSERT_FALSE(executableRun().lastPhoto->isEmpty());
    // The executable's folder is read after it has ended and holds only the second game's photo,
    // hence the comparison with the last end scene.
    EXPECT_TRUE(samePixels(*executableRun().lastPhoto, *harnessRun().endScenes.back().photoOnDisk));
}

struct DueCause {
    const char* scene;
    const char* cause;
};
// In every game: Level 1 entered, the last step of Levels 1 to 4, Level 5's final view.
constexpr DueCause kCausesPerGame[] = {{"level_1", "entered"}, {"level_1", "cheer"},
                                       {"level_2", "cheer"},   {"level_3", "cheer"},
                                       {"level_4", "cheer"},   {"level_5", "cheer"}};

TEST(Playthrough, InterstitialsAreRequestedAtTheirMoments) {
    for (const auto* trace : {&executableRun().trace, &harnessRun().trace}) {
        std::vector<e2e::DueRequest> causes = e2e::interstitialCauses(*trace);
        std::vector<double> requests = e2e::interstitialRequests(*trace);
        // Six moments a game make 12 for two games. Requests are paired with causes by position,
        // so equal counts must be established before the loop indexes both lists.
        ASSERT_EQ(causes.size(), std::size(kCausesPerGame) * kGames);
        ASSERT_EQ(requests.size(), causes.size()) << "one request per moment, and no other";
        for (size_t i = 0; i < causes.size(); ++i) {
            // The table repeats for each game: index 6 wraps to 0, the second game's entry into
            // Level 1.
            const DueCause& want = kCausesPerGame[i % std::size(kCausesPerGame)];
            SCOPED_TRACE("request " + std::to_string(i) + ": " + want.scene + " " + want.cause);
            EXPECT_EQ(causes[i].scene, want.scene);
            EXPECT_EQ(causes[i].cause, want.cause);
            EXPECT_NEAR(requests[i] - causes[i].at, kAdDelay, kFrameSlack);
        }
        // Level 5's cheer is the final view opening: the children cheer in the same frame.
        std::vector<double> finalViews = e2e::soundTimes(*trace, "Kids Cheering Sound Effect.mp3");
        ASSERT_EQ(finalViews.size(), size_t(kGames));
        // The last cause of game g has index (g + 1) × 6 - 1, which is 5 for the first game and 11
        // for the second.
        for (int g = 0; g < kGames; ++g)
            EXPECT_DOUBLE_EQ(finalViews[g], causes[(g + 1) * std::size(kCausesPerGame) - 1].at);
    }
}

TEST(Playthrough, EachPhotoIsWrittenBeforeTheEndSceneShowsIt) {
    const HarnessRun& run = harnessRun();
    ASSERT_EQ(run.endScenes.size(), size_t(kGames));
    // Zero also rejects a photo never written, whose time is -1. If the second game wrote none,
    // its entry would carry the first game's time, which lies before the previous end scene and
    // fails the same check.
    double previousEnd = 0;
    for (const EndScene& end : run.endScenes) {
        // Written in this game's Level 5, after the last end scene, before this one.
        EXPECT_GT(end.photoWrittenAt, previousEnd);
        EXPECT_LT(end.photoWrittenAt, end.enteredAt);
        previousEnd = end.enteredAt;
        ASSERT_TRUE(end.photoOnDisk && !end.photoOnDisk->isEmpty());
        ASSERT_TRUE(end.shown);
        EXPECT_TRUE(samePixels(*end.shown, *end.photoOnDisk)) << "the end scene shows the file";
    }
}

TEST(Playthrough, PhotoIsTheDessertOnATransparentGround) {
    for (const EndScene& end : harnessRun().endScenes) {
        const ck::Texture& photo = *end.photoOnDisk;
        ASSERT_EQ(photo.width(), 1136);
        ASSERT_EQ(photo.height(), 640);
        // The corners hold no background: transparent but for the odd bit of confetti.
        constexpr int kBlock = 40;
        for (auto [cx, cy] : {std::pair{0, 0},
                              {1136 - kBlock, 0},
                              {0, 640 - kBlock},
                              {1136 - kBlock, 640 - kBlock}}) {
            int clear = 0;
            for (int y = cy; y < cy + kBlock; ++y)
                for (int x = cx; x < cx + kBlock; ++x)
                    clear += photo.colorAt(x, y).a == 0;
            // At least 1280 of the block's 1600 pixels must be fully transparent, leaving a fifth
            // for confetti.
            EXPECT_GE(clear, kBlock * kBlock * 8 / 10) << "corner at " << cx << ", " << cy;
        }
        // The filled glass and its foot are opaque (y from the top).
        for (auto [x, y] : {std::pair{520, 260}, {560, 350}, {600, 380}, {543, 470}})
            EXPECT_EQ(photo.colorAt(x, y).a, 255) << "glass at " << x << ", " << y;
    }
}

TEST(Playthrough, SecondGameShowsANewPhoto) {
    const HarnessRun& run = harnessRun();
    ASSERT_EQ(run.endScenes.size(), size_t(kGames));
    const ck::Texture& first = *run.endScenes[0].photoOnDisk;
    const ck::Texture& second = *run.endScenes[1].photoOnDisk;
    ASSERT_EQ(first.width(), second.width());
    ASSERT_EQ(first.height(), second.height());
    // Toppings chosen anew and pieces fallen elsewhere: well over one pixel in a hundred.
    EXPECT_GT(differingPixels(first, second), size_t(first.width()) * first.height() / 100);
    // The first and second photos differ, so an end scene still showing the first game's picture
    // would fail here.
    EXPECT_TRUE(samePixels(*run.endScenes[1].shown, second));
}

} // namespace
