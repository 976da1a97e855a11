// The window on a real X server (Xvfb): the exit question drawn in the game, a kill while it
// is open, and the display going away. Skipped where Xvfb is not installed.
#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace ck {
namespace {

using test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr const char* kXvfb = "/usr/bin/Xvfb";

using testsupport::ChildProcess;

/// `args` started with `env` as its whole environment, stderr in `errPath`; `pipeWriteFd`,
/// when given, becomes its fd 3.
ChildProcess spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& errPath, int pipeWriteFd = -1) {
    testsupport::ChildSpec spec;
    spec.args = args;
    spec.env = env;
    spec.stdoutPath = "/dev/null";
    spec.stderrPath = errPath;
    if (pipeWriteFd >= 0) spec.passFds = {{pipeWriteFd, 3}};
    return ChildProcess(spec);
}

/// An X server of the test's own, on the first free display number.
class XServer {
public:
    explicit XServer(const TempDir& dir) {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_server =
            spawn({kXvfb, "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                  test::environmentWithout({}), dir.file("xvfb.txt"), fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    const std::string& display() const { return m_display; }
    void kill() {
        m_server.signal(SIGKILL);
        m_server.waitFor(5);
    }

private:
    ChildProcess m_server;
    std::string m_display;
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
        server = std::make_unique<XServer>(dir);
        if (server->display().empty())
            GTEST_SKIP() << "Xvfb did not start: " << testsupport::readFile(dir.file("xvfb.txt"));
    }
    /// The game in a window on the test's X server, driven by `replay`.
    ChildProcess start(const std::string& replay) {
        test::writeFile(dir.file("r.txt"), replay);
        // The system's X11 and D-Bus libraries, loaded and unloaded by SDL, keep a few blocks
        // to the end that the leak checker cannot place; the game's own memory is checked by
        // every in-process suite.
        std::string asan = "ASAN_OPTIONS=";
        if (const char* old = std::getenv("ASAN_OPTIONS")) asan += std::string(old) + ":";
        asan += "detect_leaks=0"; // the last setting wins
        auto env = test::environmentWithout(
            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "XAUTHORITY",
             "ASAN_OPTIONS"},
            {"DISPLAY=" + server->display(), "SDL_AUDIODRIVER=dummy", asan});
        return spawn({std::string(CK_BINARY_DIR) + "/cupcake-kitchen", "--start-scene",
                      "Main_Screen", "--replay", dir.file("r.txt"), "--trace", dir.file("t.jsonl"),
                      "--data-dir", dir.file("data"), "--seed", "4"},
                     env, dir.file("err.txt"));
    }
    /// Waits until the trace has a snapshot labelled `label`.
    bool waitForSnapshot(const std::string& label, double seconds) {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (std::filesystem::exists(dir.file("t.jsonl")))
                for (auto& e : test::readTrace(dir.file("t.jsonl")))
                    if (e["ev"] == "snapshot" && e["label"] == label) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::vector<std::string> exitStates() {
        std::vector<std::string> out;
        for (auto& e : test::readTrace(dir.file("t.jsonl")))
            if (e["ev"] == "exit") out.push_back(e["state"]);
        return out;
    }

    TempDir dir;
    std::unique_ptr<XServer> server;
};

// The back key (Escape in the window) on the main screen brings the question up after the
// screen's 1 s key pause; the cross at (468, 270) stays, the tick at (668, 270) leaves.
constexpr const char* kOpenExit = "until-scene Main_Screen 20\n"
                                  "wait 1.2\n"
                                  "key back\n"
                                  "wait 0.3\n"
                                  "snapshot asked\n";

TEST_F(Window, TheCrossKeepsPlayingAndTheTickEndsWithZero) {
    ChildProcess game = start(std::string(kOpenExit) +
                              "down 468 270\nup 468 270\nwait 0.3\nsnapshot stayed\n"
                              "wait 1.2\nkey back\nwait 0.3\n"
                              "down 668 270\nup 668 270\nwait 5\nsnapshot still running\n");
    ASSERT_TRUE(game.waitFor(60)) << testsupport::readFile(dir.file("err.txt"));
    EXPECT_EQ(game.exitCode(), 0) << testsupport::readFile(dir.file("err.txt"));
    EXPECT_EQ(exitStates(), (std::vector<std::string>{"open", "stay", "open", "leave"}));
    bool stayed = false, ranOn = false;
    for (auto& e : test::readTrace(dir.file("t.jsonl"))) {
        if (e["ev"] != "snapshot") continue;
        if (e["label"] == "stayed") stayed = e["scene"] == "Main_Screen";
        if (e["label"] == "still running") ranOn = true;
    }
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(ranOn) << "the tick ends the game at once";
}

TEST_F(Window, AKillWhileTheQuestionIsOpenEndsTheGameAtTheNextFrame) {
    ChildProcess game = start(std::string(kOpenExit) + "wait 120\n");
    ASSERT_TRUE(waitForSnapshot("asked", 60)) << testsupport::readFile(dir.file("err.txt"));
    auto sent = Clock::now();
    game.signal(SIGTERM);
    ASSERT_TRUE(game.waitFor(5));
    double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    // About 0.2 s on a quiet machine; the bound only tells "ended by itself" from "waited on the
    // question", with room for X11's teardown on a loaded CI machine.
    EXPECT_LT(seconds, 3.0) << "took " << seconds << " s";
    EXPECT_EQ(game.exitCode(), 128 + SIGTERM);
    EXPECT_NE(testsupport::readFile(dir.file("err.txt")).find("interrupted (SIGTERM)"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/settings.json")));
}

TEST_F(Window, LosingTheDisplayEndsWithOneLineAndCodeOne) {
    ChildProcess game = start(std::string(kOpenExit) + "wait 120\n");
    ASSERT_TRUE(waitForSnapshot("asked", 60)) << testsupport::readFile(dir.file("err.txt"));
    server->kill();
    ASSERT_TRUE(game.waitFor(10)) << "the game must not hang without its display";
    EXPECT_EQ(game.exitCode(), 1);
    std::string err = testsupport::readFile(dir.file("err.txt"));
    EXPECT_NE(err.find("cupcake-kitchen: lost the display; ending the game\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
}

} // namespace
} // namespace ck
