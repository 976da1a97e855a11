// Files and caps: every input file is opened one way (a regular file, without blocking), and
// each kind's cap is ten times the largest real file of that kind, so real files never come
// near it.
#include "engine/platform/InputFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {

namespace fs = std::filesystem;

/// The largest file in `folder` whose name ends in `suffix`.
uintmax_t largest(const fs::path& folder, const std::string& suffix, const std::string& skip = "") {
    // Stays 0 when no name matches, which the caller asserts against, so a moved or renamed folder
    // of samples cannot make the cap checks pass on nothing. Subfolders are not searched.
    uintmax_t most = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // The length test must come first: the sizes are unsigned, so for a name shorter than the
        // suffix the subtraction would wrap around and compare would throw.
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 || name == skip)
            continue;
        most = std::max(most, e.file_size());
    }
    return most;
}

TEST(InputFile, EachCapIsTenTimesTheLargestRealFileOfItsKind) {
    const fs::path assets = CK_SOURCE_ASSETS_DIR, replays = fs::path(CK_TEST_DIR) / "replays";
    struct Kind {
        InputKind kind;
        uintmax_t largestReal;
    };
    const Kind kinds[] = {
        {InputKind::Replay, largest(replays, ".txt")},
        {InputKind::Manifest, largest(assets, "manifest.json")},
        {InputKind::Particles, largest(assets, ".plist")},
        {InputKind::Effect, largest(assets, ".mp3", "bg_music.mp3")},
    };
    for (const Kind& k : kinds) {
        ASSERT_GT(k.largestReal, 0u) << inputFileKindName(k.kind);
        // The two bounds tie the cap to the real files from both sides. With the particle cap of
        // 32768, the largest .plist must have between 1639 and 3276 bytes; a file outside that
        // range means the cap has to be chosen again.
        EXPECT_GE(inputFileCap(k.kind), 10 * k.largestReal) << inputFileKindName(k.kind);
        // Not much more than that either: rounded up to a power of two at most.
        EXPECT_LT(inputFileCap(k.kind), 20 * k.largestReal) << inputFileKindName(k.kind);
    }
}

// A row's make function creates the input inside the given folder and returns its path, or an
// empty string if the setup failed, which the test reports before it reads anything.
struct Refused {
    const char* name;
    std::string (*make)(const std::string& dir);
    const char* says;
};

std::string aFifo(const std::string& dir) {
    std::string path = dir + "/fifo";
    return ::mkfifo(path.c_str(), 0600) == 0 ? path : "";
}
std::string aDevice(const std::string&) {
    return "/dev/zero";
}
std::string aFolder(const std::string& dir) {
    return dir;
}
// The link is followed for the verdict, so the expected reason speaks of a device and not of a
// link.
std::string aLinkToADevice(const std::string& dir) {
    std::string path = dir + "/link";
    return ::symlink("/dev/urandom", path.c_str()) == 0 ? path : "";
}
std::string oneByteOverTheCap(const std::string& dir) {
    std::string path = dir + "/big.plist";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    // ftruncate sets the length without writing any data. The cap must be the one for Particles,
    // because the test reads each row as that kind.
    bool ok = fd >= 0 && ::ftruncate(fd, off_t(inputFileCap(InputKind::Particles) + 1)) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? path : "";
}
std::string missing(const std::string& dir) {
    return dir + "/nothing.plist";
}

class InputFileRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(InputFileRefuses, WithOneLineNamingTheFileAndWhy) {
    testsupport::TempDir dir("ck-input-file");
    const std::string path = GetParam().make(dir.path());
    ASSERT_FALSE(path.empty());
    RegularFileRead r = readInputFile(path, InputKind::Particles);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.bytes.empty());
    const std::string line = inputFileRefusal(path, InputKind::Particles, r);
    EXPECT_EQ(line, "cannot read particle file '" + path + "': " + GetParam().says);
}

// The sizes are spelled out as text, so a change to the particle cap has to be made in this row as
// well.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputFileRefuses,
    ::testing::Values(
        Refused{"fifo", aFifo, "it is a FIFO, not a regular file"},
        Refused{"device", aDevice, "it is a device, not a regular file"},
        Refused{"folder", aFolder, "it is a folder, not a regular file"},
        Refused{"link_to_a_device", aLinkToADevice, "it is a device, not a regular file"},
        Refused{"one_byte_over", oneByteOverTheCap, "32769 bytes, more than the 32768 allowed"},
        Refused{"missing", missing, "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputFile, AFileAtItsCapIsReadWhole) {
    testsupport::TempDir dir("ck-input-file");
    const std::string path = dir.file("at-cap.txt");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. Together with the one_byte_over row this fixes the cap as inclusive.
    std::ofstream(path) << std::string(inputFileCap(InputKind::Replay), 'w');
    RegularFileRead r = readInputFile(path, InputKind::Replay);
    ASSERT_TRUE(r.ok()) << inputFileRefusal(path, InputKind::Replay, r);
    EXPECT_EQ(r.bytes.size(), inputFileCap(InputKind::Replay));
}

} // namespace
} // namespace ck
