// Files: whatever lies at the name of a replay or a trace (a FIFO nobody opens, a device that
// never ends, a huge sparse file), the real program ends at once with one line and exit 2, or,
// for a trace with a reader or "-", writes its trace there.
#include "DesktopTestSupport.h"

#include "engine/platform/InputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ck {
namespace {

using test::runGame;
using test::TempDir;

// Counts newline characters, not pieces of text: a last line without its newline is not counted.
// The tests that expect 1 thus also require that the message ends its line.
size_t lines(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

enum class Lies { Fifo, DevZero, DevUrandom, HugeSparse, JustOverTheCap };

/// Makes what `lies` says at `path`.
std::string make(Lies lies, const std::string& path) {
    // An empty return means the setup failed, and the caller asserts on it before it starts the
    // game. The two devices already exist, so for them `path` goes unused and the device's own
    // name comes back.
    switch (lies) {
    case Lies::Fifo:
        if (::mkfifo(path.c_str(), 0600) != 0) return {};
        return path;
    case Lies::DevZero:
        return "/dev/zero";
    case Lies::DevUrandom:
        return "/dev/urandom";
    case Lies::HugeSparse:
    case Lies::JustOverTheCap: {
        // The cast comes before the shift because 4 << 30 does not fit a 32-bit int; as off_t it
        // gives 4294967296. The other size is the cap plus one, 262144 + 1 = 262145, the smallest
        // that must be refused.
        const off_t size =
            lies == Lies::HugeSparse ? off_t(4) << 30 : off_t(inputFileCap(InputKind::Replay) + 1);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Growing a file with ftruncate writes no data, so on a file system with sparse files the
        // 4 GiB take up almost no disk space.
        if (fd < 0 || ::ftruncate(fd, size) != 0) return {};
        ::close(fd);
        return path;
    }
    }
    return {};
}

// `name` becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores. `says` is the text expected right after the quoted path.
struct ReplayAt {
    const char* name;
    Lies lies;
    const char* says;
};

class ReplayFile : public ::testing::TestWithParam<ReplayAt> {};

TEST_P(ReplayFile, IsRefusedAtOnceWithOneLineAndExitTwo) {
    TempDir dir;
    const std::string path = make(GetParam().lies, dir.file("replay.txt"));
    ASSERT_FALSE(path.empty());
    const auto start = std::chrono::steady_clock::now();
    // A plain open of the FIFO would wait for a writer that never comes, and a device read to its
    // end would never finish.
    auto r = runGame({"--headless", "--data-dir", dir.file("data"), "--replay", path});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("cannot read replay '" + path + "': " + GetParam().says),
              std::string::npos)
        << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayFile,
    ::testing::Values(
        ReplayAt{"fifo", Lies::Fifo, "it is a FIFO, not a regular file"},
        ReplayAt{"dev_zero", Lies::DevZero, "it is a device, not a regular file"},
        ReplayAt{"dev_urandom", Lies::DevUrandom, "it is a device, not a regular file"},
        ReplayAt{"huge_sparse", Lies::HugeSparse, "4294967296 bytes, more than the 262144 allowed"},
        ReplayAt{"just_over_the_cap", Lies::JustOverTheCap,
                 "262145 bytes, more than the 262144 allowed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TraceFile, AFifoWithoutAReaderEndsWithOneLineAndExitTwo) {
    TempDir dir;
    // Opening a FIFO for writing normally blocks until somebody reads; here nobody does, so the
    // game has to give up by itself.
    ASSERT_EQ(::mkfifo(dir.file("trace").c_str(), 0600), 0);
    auto r = runGame({"--headless", "--data-dir", dir.file("data"), "--quit-after", "1", "--trace",
                      dir.file("trace")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("--trace: cannot write '" + dir.file("trace") +
                         "': no reader on the FIFO within 2 s"),
              std::string::npos)
        << r.err;
}

TEST(TraceFile, AFifoWithAReaderGetsTheWholeTrace) {
    TempDir dir;
    const std::string fifo = dir.file("trace");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader comes a moment after the game has started to wait for one.
    auto reader = std::async(std::launch::async, [&] {
        // The 300 ms must stay well below the 2 s the game waits for a reader.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return test::readFile(fifo);
    });
    auto r = runGame({"--headless", "--data-dir", dir.file("data"), "--quit-after", "1",
                      "--start-scene", "Main_Screen", "--trace", fifo});
    // The reader returns at end of file, which it sees once the writing end is closed.
    std::string trace = reader.get();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(trace.find("\"ev\":\"scene\""), std::string::npos) << trace.substr(0, 400);
}

TEST(TraceFile, ADashWritesTheTraceToStandardOutput) {
    TempDir dir;
    auto r = runGame({"--headless", "--data-dir", dir.file("data"), "--quit-after", "1",
                      "--start-scene", "Main_Screen", "--trace", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists("-"));
    ASSERT_FALSE(r.out.empty());
    size_t scenes = 0;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that is not JSON gives a discarded value, which the
        // next check reports with its text.
        auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << "only trace lines on standard output: " << line;
        scenes += e.value("ev", "") == "scene";
    }
    EXPECT_GE(scenes, 1u);
}

} // namespace
} // namespace ck
