// The real program under hostile command lines and folders: every case ends in one clear line
// and the exit code of the README's table (1 a failure while running, such as a file that
// cannot be written; 2 bad input), never in an abort, a hang or a silent exit 0.
#include "DesktopTestSupport.h"

#include "desktop/Harness.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/Platform.h"
#include "engine/render/TextureCache.h"
#include "support/FailingWrites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {

namespace fs = std::filesystem;
using test::runGame;
using test::TempDir;

// Counts newline characters, so text after the last newline is not counted: "a\nb" gives 1.
size_t lines(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

struct BadRun {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    const char* name;
    std::vector<std::string> args; // after --headless; "DIR" is a fresh folder
    int exitCode;
    const char* says;
};

// Empty on purpose: it only passes a row of the table to the test body.
class HostileRun : public ::testing::TestWithParam<BadRun> {};

TEST_P(HostileRun, EndsWithOneLineAndTheDocumentedExitCode) {
    TempDir dir;
    std::vector<std::string> args{"--headless", "--data-dir", dir.file("data")};
    for (std::string a : GetParam().args) {
        // The table is built before any test runs, when there is no temporary folder yet, so the
        // real path is put in here.
        if (a == "DIR") a = dir.path();
        args.push_back(a);
    }
    auto r = runGame(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

// Both steps are positive numbers, so a check for "greater than zero" would accept them, yet a
// second of play would take some 1e300 frames. 5e-324 is the smallest positive double.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileRun,
    ::testing::Values(BadRun{"step_1e_300",
                             {"--step", "1e-300", "--quit-after", "1"},
                             2,
                             "less than a millisecond"},
                      BadRun{"step_denormal",
                             {"--step", "5e-324", "--quit-after", "1"},
                             2,
                             "less than a millisecond"},
                      BadRun{"replay_is_a_folder", {"--replay", "DIR"}, 2, "it is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileRunFiles, AScreenshotThatCannotBeWrittenEndsTheRunWithExitOne) {
    TempDir dir;
    // On Linux /dev/full can be opened like a file, but each write to it fails with "no space
    // left", so the failure comes while writing and not while opening.
    test::writeFile(dir.file("shot.txt"), "wait 0.1\nscreenshot /dev/full\nwait 0.1\n");
    auto r = runGame({"--headless", "--data-dir", dir.file("data"), "--replay",
                      dir.file("shot.txt"), "--trace", dir.file("t.jsonl")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("screenshot: cannot write '/dev/full'"), std::string::npos) << r.err;
    for (auto& e : test::readTrace(dir.file("t.jsonl")))
        EXPECT_EQ(e.value("text", "").find("screenshot written"), std::string::npos);
    struct stat st;
    // lstat does not follow links, so this notices if the device was removed or replaced by a file
    // or a link, as writing to a temporary file and renaming it would do.
    ASSERT_EQ(::lstat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is left as it was";
}

TEST(HostileRunFiles, ASecondGameOnTheSameDataFolderSaysSoAndDoesNotStart) {
    TempDir dir;
    // The lock is taken before any game has run here, so the test has to make the folder itself.
    fs::create_directory(dir.file("data"));
    FolderLock first; // what a running game holds
    std::string why;
    ASSERT_EQ(first.acquire(dir.file("data"), why), FolderLock::Result::Locked) << why;
    auto r = runGame({"--headless", "--quit-after", "1", "--data-dir", dir.file("data")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("is in use by another running game"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("data/settings.json"))) << "nothing of it was touched";

    // The same command works once the lock is released, which shows that the lock was the reason
    // for the refusal.
    first.release();
    auto again = runGame({"--headless", "--quit-after", "1", "--data-dir", dir.file("data")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST(HostileRunFiles, TwoGamesStartedTogetherOnOneFolderNeverBothRun) {
    TempDir dir;
    int started = 0, refused = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> args{"--headless", "--quit-after", "30", "--data-dir",
                                      dir.file("data")};
        // Two at once: one of them finds the folder taken (or both run one after the other).
        auto a = std::async(std::launch::async, [&] { return runGame(args); });
        // Runs on this thread while the other game runs on its own; get() is called only
        // afterwards, so the two can overlap.
        auto b = runGame(args);
        auto first = a.get();
        for (const auto* r : {&first, &b}) {
            if (r->exitCode == 0)
                ++started;
            else if (r->exitCode == 1 && r->err.find("in use") != std::string::npos)
                ++refused;
            else
                ADD_FAILURE() << r->exitCode << ": " << r->err;
        }
    }
    // At least one game per round has to get the folder, which makes three over three rounds. Both
    // may run if they do not overlap, so there is no upper limit. Every one of the six runs must
    // either start or be refused.
    EXPECT_GE(started, 3);
    EXPECT_EQ(started + refused, 6);
}

/// Runs the game as a user who may not look into `dir` (root gives up root for "nobody";
/// anyone else finds the folder closed to everyone).
int runLockedOut(const std::string& dir, const std::string& errPath) {
    std::string exe = std::string(CK_BINARY_DIR) + "/cupcake-kitchen";
    std::string dataDir = dir + "/data";
    const bool root = ::geteuid() == 0;
    // Root keeps access for itself and shuts out others, since the child becomes another user.
    // Without root the child stays the same user, so the owner's rights have to go too.
    fs::permissions(dir, root ? fs::perms(0700) : fs::perms::none);
    ::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // The child's stderr goes to the file, which is opened before the change of user.
        if (fd >= 0) ::dup2(fd, 2);
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Exit codes 99 and 98 tell a failed change of user and a failed start apart
        // from the game's own codes.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        ::execl(exe.c_str(), exe.c_str(), "--headless", "--quit-after", "1", "--data-dir",
                dataDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Access is given back so that the test's temporary folder can be cleaned up afterwards.
    fs::permissions(dir, fs::perms(0700));
    return testsupport::exitCodeOf(status);
}

TEST(HostileRunFiles, ADataFolderThatCannotBeMadeEndsWithOneLineAndExitOne) {
    TempDir dir;
    fs::create_directory(dir.file("private"));
    // The error file lies outside the closed folder, where "nobody" may write it.
    TempDir out;
    fs::permissions(out.path(), fs::perms(0777));
    const std::string err = out.file("err.txt");
    int code = runLockedOut(dir.file("private"), err);
    // Code 99 comes from the child before the game starts, so it says nothing about the game and
    // ends the test with its own message.
    ASSERT_NE(code, 99) << "cannot give up root";
    EXPECT_EQ(code, 1);
    std::string text = test::readFile(err);
    EXPECT_EQ(lines(text), 1u) << text;
    EXPECT_NE(text.find("--data-dir: cannot make the folder"), std::string::npos) << text;
}

TEST(HostileRunFiles, SettingsThatCannotBeWrittenEndTheRunWithExitOne) {
    TempDir dir;
    const std::string data = dir.file("data");
    fs::create_directory(data);
    testsupport::SmallDisk disk(data, 16 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    {
        // Fill the disk to the last block.
        int fd = ::open((data + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        std::string block(4096, 'f');
        // Whole blocks are written until one fails, then single bytes take up any room smaller
        // than a block. The file stays in place, so the game finds the disk full.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }
    auto r = runGame({"--headless", "--quit-after", "1", "--data-dir", data});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("settings.json] cannot write the file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be written"), std::string::npos) << r.err;
}

TEST(HostileRunFolders, ARelativeDataFolderIsMadeAbsoluteAtBoot) {
    TempDir dir;
    // The working directory belongs to the whole process, so it is put back at the end; otherwise
    // later tests would start in a folder that has been removed.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    {
        GameHarness::Options o;
        o.dataDir = "relative/data";
        GameHarness game(o);
        const std::string expected = (fs::path(dir.path()) / "relative/data/").string();
        EXPECT_EQ(game.dataDir(), expected);
        EXPECT_EQ(Platform::instance().writablePath(), expected);
        // The end scene's photo path is then read where Level 5 writes it, not under assets.
        const std::string photo = Platform::instance().writablePath() + "Cake_Decoration_Photo.png";
        // An absolute path has to come back unchanged, without the assets folder put in front of
        // it.
        EXPECT_EQ(TextureCache::instance().fullPath(photo), photo);
    }
    fs::current_path(before);
}

TEST(HostileRunFolders, ALongDataFolderPathIsNotCut) {
    TempDir dir;
    std::string deep = dir.path();
    // Each round adds 44 characters, so the path ends between 1500 and 1543 long. That is within
    // Linux's limits of 4096 for a path and 255 for a single name.
    while (deep.size() < 1500)
        deep += "/a-rather-long-folder-name-for-a-data-folder";
    GameHarness::Options o;
    o.dataDir = deep;
    o.startScene = "Game_Over_Scean";
    GameHarness game(o);
    bool named = false;
    // The log line must contain the complete path, file name included, so a path cut at any point
    // would not be found.
    for (auto& e : game.events("log"))
        if (e.value("text", "").find(deep + "/Cake_Decoration_Photo.png") != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << "the end scene looked for the photo at its whole path";
}

} // namespace
} // namespace ck
