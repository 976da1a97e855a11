// Every file the game writes (settings, photo, screenshots) is replaced whole or not at all,
// and never written through whatever someone put at its name or at a temporary name.
#include "engine/platform/AtomicFile.h"
#include "engine/platform/SettingsStore.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {

using test::LogRecorder;
using test::TempDir;
namespace fs = std::filesystem;

// The direct writes log under this tag and the recorders count lines by it, so both sides use the
// one constant.
constexpr const char* kTag = "TEST";

TEST(AtomicFile, WritesAWholeRegularFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("photo.png");
    ASSERT_TRUE(AtomicFile::write(path, "first", kTag));
    // The second write meets the file left by the first, so replacing is covered as well as
    // creating.
    ASSERT_TRUE(AtomicFile::write(path, "second", kTag));
    EXPECT_EQ(test::readFile(path), "second");
    EXPECT_TRUE(test::leftoverTempFiles(dir.path()).empty());
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions. A file made by mkstemp starts
    // as 0600, so a writer built on one has to widen the mode itself.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(AtomicFile, ALinkAtTheOldTemporaryNameIsNeverWrittenThrough) {
    TempDir dir;
    const std::string outside = dir.file("outside");
    test::writeFile(outside, "precious");
    const std::string path = dir.file("settings.json");
    // The link waits at a name anyone could predict. A writer that opened path + ".tmp" would
    // follow it and overwrite "outside".
    fs::create_symlink(outside, path + ".tmp");
    SettingsStore store;
    store.open(path);
    store.setInt("Total_Chips", 200);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(test::readFile(outside), "precious");
    // Without this check a flush that wrote nowhere would pass too, since "outside" would be just
    // as untouched.
    EXPECT_NE(test::readFile(path).find("Total_Chips"), std::string::npos);
}

TEST(AtomicFile, ALinkAtTheFinalNameIsReplacedNotFollowed) {
    TempDir dir;
    const std::string outside = dir.file("outside");
    test::writeFile(outside, "precious");
    const std::string path = dir.file("Cake_Decoration_Photo.png");
    // Opening this name for writing would land in "outside"; a rename onto it replaces the link
    // itself and leaves its target alone.
    fs::create_symlink(outside, path);
    ASSERT_TRUE(AtomicFile::write(path, "photo", kTag));
    EXPECT_EQ(test::readFile(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(test::readFile(path), "photo");
}

TEST(AtomicFile, ADeviceFifoOrFolderAtTheNameIsRefusedAndLeftAlone) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir.file("folder"));
    // A rename would happily replace a fifo or a device, so the refusal has to come from looking
    // at what stands there. Merely opening a fifo for writing can block when nobody reads it.
    for (const std::string& path : {fifo, dir.file("folder"), std::string("/dev/full")}) {
        LogRecorder log;
        // The failure counter is shared by all writes, so it starts from zero for each path and
        // the count of 1 belongs to this round alone.
        AtomicFile::resetFailures();
        EXPECT_FALSE(AtomicFile::write(path, "bytes", kTag)) << path;
        EXPECT_EQ(log.count(LogLevel::Error, kTag, "[" + path + "]"), 1) << path;
        EXPECT_EQ(AtomicFile::failures(), 1);
    }
    struct stat st;
    // lstat and the type checks prove that neither the fifo nor the device was swapped for a
    // regular file.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(AtomicFile, LeftoversOfWritesCutShortAreRemovedAndNothingElse) {
    TempDir dir;
    for (const char* name :
         {".settings.json.tmp-a1B2c3", ".Cake_Decoration_Photo.png.tmp-Zz9Yy8", "settings.json",
          "notes.tmp-abcdef", ".settings.json.tmp-toolong1", ".settings.json.corrupt-1700000000"})
        test::writeFile(dir.file(name), "x");
    // Only the first two names match: a leading dot, then ".tmp-" and six characters.
    // "notes.tmp-abcdef" lacks the dot, "toolong1" has eight characters, and the corrupt copy has
    // another marker.
    EXPECT_EQ(AtomicFile::removeLeftovers(dir.path()), 2);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".settings.json.corrupt-1700000000",
                                              ".settings.json.tmp-toolong1", "notes.tmp-abcdef",
                                              "settings.json"}));
}

struct FailingStep {
    // Serves three times: it picks the call that fails, is looked for in the log line, and becomes
    // the test's name suffix, so it has to stay alphanumeric.
    const char* step;
    int error;
};

class AtomicFileFailure : public ::testing::TestWithParam<FailingStep> {};

TEST_P(AtomicFileFailure, KeepsTheOldFileLogsThePathAndIsCounted) {
    TempDir dir;
    const std::string path = dir.file("settings.json");
    ASSERT_TRUE(AtomicFile::write(path, "old and whole", kTag));
    // Reset after the good write, so that only the failing one below is counted.
    AtomicFile::resetFailures();
    LogRecorder log;
    {
        // The block confines the failure to this one write; reading the file back happens outside
        // it.
        test::FailingWrites failing(GetParam().step, GetParam().error);
        EXPECT_FALSE(AtomicFile::write(path, std::string(100'000, 'n'), kTag));
    }
    EXPECT_EQ(test::readFile(path), "old and whole");
    EXPECT_TRUE(test::leftoverTempFiles(dir.path()).empty());
    EXPECT_EQ(log.count(LogLevel::Error, kTag, "[" + path + "]"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, kTag, GetParam().step), 1);
    EXPECT_EQ(AtomicFile::failures(), 1);
}

// A failure at any of these steps comes before the new file has taken the name, so the old content
// must still be readable there.
INSTANTIATE_TEST_SUITE_P(Steps, AtomicFileFailure,
                         ::testing::Values(FailingStep{"write", ENOSPC}, FailingStep{"fsync", EIO},
                                           FailingStep{"close", EIO}, FailingStep{"rename", EXDEV}),
                         [](const auto& info) { return std::string(info.param.step); });

TEST(AtomicFile, OnAFullDiskTheOldFileStaysWholeAndNothingIsLeft) {
    TempDir dir;
    const std::string disk = dir.file("disk");
    fs::create_directory(disk);
    // The disk holds 65,536 bytes. The old file's 20,000 fit, while the 200,000 of the new one
    // cannot, even if the old file were gone.
    test::SmallDisk small(disk, 64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string path = disk + "/Cake_Decoration_Photo.png";
    ASSERT_TRUE(AtomicFile::write(path, std::string(20'000, 'o'), kTag));
    LogRecorder log;
    EXPECT_FALSE(AtomicFile::write(path, std::string(200'000, 'n'), kTag));
    EXPECT_EQ(test::readFile(path), std::string(20'000, 'o'));
    EXPECT_TRUE(test::leftoverTempFiles(disk).empty());
    EXPECT_EQ(log.count(LogLevel::Error, kTag, "No space left"), 1);
}

} // namespace
} // namespace ck
