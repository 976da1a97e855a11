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

/// A child process started with posix_spawn; stderr goes to a file.
struct Child {
    pid_t pid = -1;
    int exitCode = -1;

    Child() = default;
    Child(Child&& other) noexcept : pid(other.pid), exitCode(other.exitCode) { other.pid = -1; }
    Child& operator=(Child&& other) noexcept {
        std::swap(pid, other.pid);
        std::swap(exitCode, other.exitCode);
        return *this;
    }

    /// Waits up to `seconds`; false when it is still running then.
    bool waitFor(double seconds) {
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status = 0;
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pid = -1;
                return true;
            }
            if (Clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& errPath, int pipeWriteFd = -1) {
    std::vector<std::string> all = args;
    std::vector<char*> argv, envp;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (auto& e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (pipeWriteFd >= 0) posix_spawn_file_actions_adddup2(&fa, pipeWriteFd, 3);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return c;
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
        if (m_server.pid > 0) ::kill(m_server.pid, SIGKILL);
        m_server.waitFor(5);
    }

private:
    Child m_server;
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
    Child start(const std::string& replay) {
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
    Child game = start(std::string(kOpenExit) +
                       "down 468 270\nup 468 270\nwait 0.3\nsnapshot stayed\n"
                       "wait 1.2\nkey back\nwait 0.3\n"
                       "down 668 270\nup 668 270\nwait 5\nsnapshot still running\n");
    ASSERT_TRUE(game.waitFor(60)) << testsupport::readFile(dir.file("err.txt"));
    EXPECT_EQ(game.exitCode, 0) << testsupport::readFile(dir.file("err.txt"));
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
    Child game = start(std::string(kOpenExit) + "wait 120\n");
    ASSERT_TRUE(waitForSnapshot("asked", 60)) << testsupport::readFile(dir.file("err.txt"));
    auto sent = Clock::now();
    kill(game.pid, SIGTERM);
    ASSERT_TRUE(game.waitFor(5));
    double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    // About 0.2 s on a quiet machine; the bound only tells "ended by itself" from "waited on the
    // question", with room for X11's teardown on a loaded CI machine.
    EXPECT_LT(seconds, 3.0) << "took " << seconds << " s";
    EXPECT_EQ(game.exitCode, 128 + SIGTERM);
    EXPECT_NE(testsupport::readFile(dir.file("err.txt")).find("interrupted (SIGTERM)"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/settings.json")));
}

TEST_F(Window, LosingTheDisplayEndsWithOneLineAndCodeOne) {
    Child game = start(std::string(kOpenExit) + "wait 120\n");
    ASSERT_TRUE(waitForSnapshot("asked", 60)) << testsupport::readFile(dir.file("err.txt"));
    server->kill();
    ASSERT_TRUE(game.waitFor(10)) << "the game must not hang without its display";
    EXPECT_EQ(game.exitCode, 1);
    std::string err = testsupport::readFile(dir.file("err.txt"));
    EXPECT_NE(err.find("cupcake-kitchen: lost the display; ending the game\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
}

} // namespace
} // namespace ck
