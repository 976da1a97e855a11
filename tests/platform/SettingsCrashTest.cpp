// A crash at any moment of a flush leaves the old or the new store, never a torn one.
#include "engine/platform/SettingsStore.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace ck {
namespace {

namespace fs = std::filesystem;

/// Content that is only right as a whole: a torn or mixed file fails one of the checks.
std::string paddingFor(int counter) {
    return std::string(20000 + counter % 997, char('a' + counter % 26));
}

[[noreturn]] void flushForever(const std::string& path, int reportFd) {
    SettingsStore store;
    store.open(path);
    int counter = store.getInt("counter");
    for (;;) {
        ++counter;
        store.setInt("counter", counter);
        store.setInt("check", counter * 7);
        store.setString("padding", paddingFor(counter));
        if (!store.flush()) ::_exit(3);
        if (::write(reportFd, &counter, sizeof counter) != sizeof counter) ::_exit(4);
    }
}

/// Reads whole ints reported so far; returns the last one (or `last` if none came).
int drainReports(int fd, std::string& pending, int last) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, size_t(n));
    }
    while (pending.size() >= sizeof(int)) {
        std::memcpy(&last, pending.data(), sizeof(int));
        pending.erase(0, sizeof(int));
    }
    return last;
}

TEST(SettingsCrashSafety, KilledDuringFlushesLeavesTheLastCompletedOrANewerStore) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMicros(0, 40000);

    int stored = 0; // the counter the file held after the previous trial
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            flushForever(path, fds[1]);
        }
        ::close(fds[1]);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);

        std::string pending;
        int reported = stored;
        auto killAt =
            std::chrono::steady_clock::now() + std::chrono::microseconds(killAfterMicros(random));
        while (std::chrono::steady_clock::now() < killAt) {
            reported = drainReports(fds[0], pending, reported);
            ::usleep(200);
        }
        reported = drainReports(fds[0], pending, reported);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
        // Whatever reached the pipe before the kill was a completed flush.
        ::fcntl(fds[0], F_SETFL, 0);
        reported = drainReports(fds[0], pending, reported);
        ::close(fds[0]);

        test::LogRecorder log;
        SettingsStore store;
        store.open(path);
        EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS"), 0) << "the file was torn";
        for (const auto& e : fs::directory_iterator(dir.path()))
            ASSERT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos);
        const int counter = store.getInt("counter");
        if (reported > 0) {
            ASSERT_TRUE(store.has("counter"));
        }
        EXPECT_GE(counter, reported) << "a completed flush was lost";
        EXPECT_LE(counter, reported + 1) << "more flushes than the child ran";
        EXPECT_GE(counter, stored) << "the store went back in time";
        if (counter > 0) {
            EXPECT_EQ(store.getInt("check"), counter * 7);
            EXPECT_EQ(store.getString("padding"), paddingFor(counter));
        }
        stored = counter;
    }
    std::printf("%d flushes completed over 30 killed children\n", stored);
}

} // namespace
} // namespace ck
