// The real program, run as a child process: exit codes, error lines, the trace file.
#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace ck {
namespace {

namespace fs = std::filesystem;
using test::runGame;
using test::runDemoGame;
using test::TempDir;

// Starts the built game as a child process and judges it from outside, by its exit code, its
// output and the trace and settings files it leaves. runGame starts the game itself and
// runDemoGame the test build with the demo scene; both wait for the child to end before they
// return. Tests that depend on the display or sound driver pass a complete environment built by
// environmentWithout. The exit codes expected here are 0 for a finished run, 1 for no display, 2
// for bad arguments or a bad replay, and 3 for a replay that timed out.
const std::string kReplays = std::string(CK_TEST_DIR) + "/replays/";

/// The trace without its log lines (they name temporary folders, which differ per run).
std::vector<nlohmann::json> withoutLogs(const std::vector<nlohmann::json>& events) {
    std::vector<nlohmann::json> out;
    for (auto& e : events)
        if (e["ev"] != "log") out.push_back(e);
    return out;
}

TEST(Executable, HeadlessRunWritesATraceAndExitsZero) {
    TempDir dir;
    auto r = runGame({"--headless", "--quit-after", "1", "--trace", dir.file("t.jsonl"),
                      "--data-dir", dir.file("data")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto events = test::readTrace(dir.file("t.jsonl"));
    ASSERT_FALSE(events.empty());
    bool sawScene = false;
    double last = 0;
    for (auto& e : events) {
        // Asserted before the value is used, since get<double> throws on anything but a number.
        ASSERT_TRUE(e["t"].is_number()) << e.dump();
        ASSERT_TRUE(e["ev"].is_string()) << e.dump();
        // With `last` starting at 0, this also rules out negative times; equal times are fine, as
        // several events may fall in one frame.
        EXPECT_GE(e["t"].get<double>(), last);
        last = e["t"].get<double>();
        if (e["ev"] == "scene" && e["name"] == "SplashScreen") sawScene = true;
    }
    EXPECT_TRUE(sawScene);
    // The run may not go past the second it was given; the small allowance is for floating-point
    // rounding.
    EXPECT_LE(last, 1.0 + 1e-6);
    EXPECT_TRUE(fs::exists(dir.file("data/settings.json")));
}

TEST(Executable, WithoutADataFolderTheTemporaryOneIsGoneAfterwards) {
    TempDir dir;
    auto r = runGame({"--headless", "--quit-after", "0.1", "--trace", dir.file("t.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string folder;
    // The log line carries the folder in square brackets, and the group takes out what stands
    // between them.
    std::regex made(R"(^\[(.*)\] temporary data folder)");
    for (auto& e : test::readTrace(dir.file("t.jsonl"))) {
        std::smatch m;
        // Events without a text read as empty here, so the search can run on each of them.
        std::string text = e.value("text", "");
        if (e["ev"] == "log" && std::regex_search(text, m, made)) folder = m[1];
    }
    // An empty path does not exist either, so without this check a reworded log line would let the
    // last expectation pass for nothing.
    ASSERT_FALSE(folder.empty());
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the folder lies under the system's temporary one.
    EXPECT_EQ(folder.rfind(fs::temp_directory_path().string(), 0), 0u) << folder;
    EXPECT_FALSE(fs::exists(folder));
}

// One command line that must fail, with the exit code and message it must give.
struct Failing {
    std::vector<std::string> args;
    int exitCode;
    std::string line; // the whole of stderr's last line
};

TEST(Executable, ErrorsExitNonZeroWithOneClearLine) {
    TempDir dir;
    test::writeFile(dir.file("jump.txt"), "# a typo\nwait 0.1\njump 3\n");
    // The scene is a real one but 0.2 seconds is too short to reach it, so this is a timeout with
    // exit code 3.
    test::writeFile(dir.file("late.txt"), "until-scene Main_Screen 0.2\n");
    // No such scene exists, so waiting could never help: this is a mistake in the replay with exit
    // code 2, not a timeout.
    test::writeFile(dir.file("unknown.txt"), "wait 1\nuntil-scene level_9\n");
    const std::vector<Failing> cases = {
        {{"--bogus"}, 2, "cupcake-kitchen: unknown option '--bogus' (try --help)"},
        {{"--headless"},
         2,
         "cupcake-kitchen: headless run needs --autoplay, --replay or --quit-after "
         "(--headless --autoplay plays one game)"},
        {{"--headless", "--quit-after", "soon"},
         2,
         "cupcake-kitchen: option '--quit-after': 'soon' is not a number of seconds >= 0"},
        {{"--headless", "--replay", dir.file("jump.txt")},
         2,
         dir.file("jump.txt") + ":3: unknown command 'jump'"},
        {{"--headless", "--replay", dir.file("missing.txt")},
         2,
         "cannot read replay '" + dir.file("missing.txt") + "': No such file or directory"},
        {{"--headless", "--replay", dir.file("late.txt")},
         3,
         dir.file("late.txt") +
             ":1: until-scene Main_Screen: timed out after 0.2 s (running scene: 'SplashScreen')"},
        {{"--headless", "--replay", dir.file("unknown.txt")},
         2,
         dir.file("unknown.txt") + ":2: until-scene: unknown scene 'level_9'"},
        {{"--headless", "--quit-after", "1", "--assets", dir.file("no-assets")},
         2,
         "cupcake-kitchen: --assets: no such folder '" + dir.file("no-assets") + "'"},
        {{"--headless", "--quit-after", "1", "--trace", dir.file("no/such/dir/t.jsonl")},
         2,
         "cupcake-kitchen: --trace: cannot write '" + dir.file("no/such/dir/t.jsonl") +
             "': No such file or directory"},
    };
    for (const Failing& c : cases) {
        std::string cmd;
        for (auto& a : c.args)
            cmd += a + " ";
        SCOPED_TRACE(cmd);
        auto r = runGame(c.args);
        // Not an assertion that stops the test, so one failing case does not hide the ones after
        // it.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        std::string err = r.err;
        // The line end has to go first, or the search below would find it and leave an empty last
        // line.
        while (!err.empty() && err.back() == '\n')
            err.pop_back();
        // With a single line there is no newline to find; npos + 1 wraps round to 0 and the whole
        // text is taken.
        std::string lastLine = err.substr(err.find_last_of('\n') + 1);
        EXPECT_EQ(lastLine, c.line) << r.err;
    }
}

TEST(Executable, AnUnknownStartSceneListsTheKnownOnes) {
    auto r = runGame({"--headless", "--quit-after", "1", "--start-scene", "level_9"});
    EXPECT_EQ(r.exitCode, 2);
    // Only the start is compared, so adding a scene to the list does not break the test; level_1
    // below stands for the rest.
    EXPECT_NE(r.err.find("cupcake-kitchen: --start-scene: unknown scene 'level_9' (known: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("level_1"), std::string::npos) << r.err;
}

TEST(Executable, WithoutADisplayTheWindowRefusesWithOneLine) {
    // SDL_VIDEODRIVER goes as well, because a driver chosen there, such as dummy, would let the
    // window open without a display.
    auto env = test::environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    auto r = runGame({"--quit-after", "1"}, &env);
    EXPECT_EQ(r.exitCode, 1);
    // Both ways out are named.
    EXPECT_EQ(r.err, "cupcake-kitchen: no display found (run it under xvfb-run, or play one game "
                     "without a window: --headless --autoplay)\n");
}

// ALSA prints eight lines of its own when it finds no card; the game says it once, and plays.
TEST(Executable, WithoutASoundCardOneLineSaysTheSoundIsOff) {
    if (fs::exists("/dev/snd"))
        GTEST_SKIP() << "this machine has sound devices (/dev/snd): nothing to show here";
    TempDir dir;
    // The old values are removed before the new ones are appended, so neither variable appears
    // twice. The dummy video driver leaves sound as the one thing that can be lacking.
    auto env = test::environmentWithout({"SDL_AUDIODRIVER", "SDL_VIDEODRIVER"},
                                        {"SDL_AUDIODRIVER=alsa", "SDL_VIDEODRIVER=dummy"});
    auto r = runGame({"--quit-after", "0.3", "--data-dir", dir.file("data")}, &env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    // Matches a line that begins with AUDIO:, either at the start of the text or after a newline.
    // It stops short of the line's own end, so that newline is still there for a match on the next
    // line.
    std::regex audioLine("(^|\n)AUDIO: [^\n]*");
    auto lines = std::distance(std::sregex_iterator(r.err.begin(), r.err.end(), audioLine),
                               std::sregex_iterator());
    // Exactly one: silence would hide the loss of sound, and a second line would be noise.
    EXPECT_EQ(lines, 1) << r.err;
    EXPECT_NE(r.err.find("AUDIO: [warning] no audio device"), std::string::npos) << r.err;
}

// The window opens without waiting for libcurl, SDL_mixer and the libraries they bring: the
// HTTP worker loads libcurl for the first request, SDL_mixer loads while the window connects
// to the display. The dynamic loader lists what the game starts with.
TEST(Executable, StartsWithoutLoadingLibcurlOrSdlMixer) {
    // With this variable set, the dynamic loader prints the libraries it would load and exits
    // without running the program, so --version never takes effect.
    auto env = test::environmentWithout({}, {"LD_TRACE_LOADED_OBJECTS=1"});
    auto r = runGame({"--version"}, &env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Under user emulation (qemu) the variable reaches the emulator, which lists its own
    // libraries: a list without SDL2, which the game links, is not the game's.
    if (r.out.find("libSDL2-2.0.so") == std::string::npos)
        GTEST_SKIP() << "the loader's list is not the game's (an emulator's?):\n" << r.out;
    for (const char* library : {"libcurl", "libSDL2_mixer", "libfluidsynth"})
        EXPECT_EQ(r.out.find(library), std::string::npos) << library << " in:\n" << r.out;
}

TEST(Executable, HelpPrintsTheUsageAndExitsZero) {
    auto r = runGame({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Only the beginning is fixed; the options listed after it may change.
    EXPECT_EQ(r.out.rfind("usage: cupcake-kitchen", 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Executable, VersionPrintsTheNameAndVersionAndExitsZero) {
    // Also with --headless, which otherwise asks for something to end the run.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--headless", "--version"}}) {
        auto r = runGame(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // regex_match must cover the whole output, so one line with three numbers is all that may
        // be printed.
        EXPECT_TRUE(
            std::regex_match(r.out, std::regex("cupcake-kitchen [0-9]+\\.[0-9]+\\.[0-9]+\n")))
            << r.out;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

TEST(Executable, TheSameReplayGivesTheSameTrace) {
    TempDir dir;
    // Both runs get the same arguments except for the name of the trace file.
    for (const char* name : {"a", "b"}) {
        auto r = runDemoGame({"--headless", "--start-scene", "demo", "--replay",
                              kReplays + "demo_tour.txt", "--trace",
                              dir.file(std::string(name) + ".jsonl")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    auto a = withoutLogs(test::readTrace(dir.file("a.jsonl")));
    auto b = withoutLogs(test::readTrace(dir.file("b.jsonl")));
    EXPECT_EQ(a, b);

    std::vector<nlohmann::json> snaps;
    for (auto& e : a)
        if (e["ev"] == "snapshot") snaps.push_back(e);
    // Stops the test here if the count is wrong, because snaps[1] is read next.
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(snaps[1]["label"], "after drag");
    // The cupcake follows the finger to the drag's end.
    for (auto& node : snaps[1]["nodes"][0]["children"])
        if (node["name"] == "cupcake") {
            EXPECT_EQ(node["x"], 900);
            EXPECT_EQ(node["y"], 500);
        }
}

TEST(Executable, TheGameReachesItsMainScreenFromLaunch) {
    TempDir dir;
    auto r = runGame({"--headless", "--replay", kReplays + "splash_to_main.txt", "--trace",
                      dir.file("t.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Without this flag a trace with no snapshot at all would pass, as the checks in the loop
    // would never run.
    bool seen = false;
    for (auto& e : test::readTrace(dir.file("t.jsonl")))
        if (e["ev"] == "snapshot") {
            EXPECT_EQ(e["label"], "main screen");
            EXPECT_EQ(e["scene"], "Main_Screen");
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST(Executable, TheWindowRunsOnSdlsOffscreenDriver) {
    // SDL's dummy video driver stands in for a screen: the window path runs in real time.
    TempDir dir;
    // Display and driver settings of the machine are dropped, so the run is the same on a desktop
    // and on a build server.
    auto env = test::environmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    // Waits up to 5 seconds for the scene, taps once at 300, 300, and leaves a tenth of a second
    // before the snapshot.
    test::writeFile(dir.file("r.txt"),
                    "until-scene demo 5\ndown 300 300\nup 300 300\nwait 0.1\nsnapshot w\n");
    auto r = runDemoGame({"--start-scene", "demo", "--replay", dir.file("r.txt"), "--trace",
                          dir.file("t.jsonl"), "--data-dir", dir.file("data"), "--seed", "3"},
                         &env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool scene = false, snapshot = false;
    for (auto& e : test::readTrace(dir.file("t.jsonl"))) {
        if (e["ev"] == "scene" && e["name"] == "demo") scene = true;
        if (e["ev"] == "snapshot" && e["scene"] == "demo") snapshot = true;
    }
    EXPECT_TRUE(scene);
    EXPECT_TRUE(snapshot);
    // The windowed run must write its settings too, as the headless one does.
    EXPECT_TRUE(fs::exists(dir.file("data/settings.json")));
}

} // namespace
} // namespace ck
