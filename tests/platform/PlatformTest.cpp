#include "engine/platform/Platform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/Trace.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ck {
namespace {

namespace fs = std::filesystem;
using test::LogRecorder;
using test::TempDir;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        Trace::instance().setCollecting(true);
        Trace::instance().clearEvents();
    }
    void TearDown() override {
        Trace::instance().setCollecting(false);
        Trace::instance().clearEvents();
        Platform::setInstance(nullptr);
    }
    TempDir dir;
};

TEST_F(PlatformTest, RecordingPlatformMakesItsFolderAndEndsItWithASlash) {
    RecordingPlatform platform(dir.file("a/b"));
    EXPECT_EQ(platform.writablePath(), dir.file("a/b") + "/");
    EXPECT_TRUE(fs::is_directory(dir.file("a/b")));
    RecordingPlatform slashed(dir.path() + "/");
    EXPECT_EQ(slashed.writablePath(), dir.path() + "/");
}

TEST_F(PlatformTest, RecordingPlatformTracesAndLogsURLsWithoutOpeningThem) {
    LogRecorder log;
    RecordingPlatform platform(dir.path());
    EXPECT_FALSE(platform.openURL("https://play.google.com/store/apps/details?id=x"));
    auto events = Trace::instance().events();
    ASSERT_FALSE(events.empty());
    auto url = events.back();
    EXPECT_EQ(url["ev"], "url");
    EXPECT_EQ(url["url"], "https://play.google.com/store/apps/details?id=x");
    EXPECT_EQ(url["opened"], false);
    EXPECT_EQ(log.count(LogLevel::Info, "PLATFORM", "details?id=x"), 1);
}

TEST_F(PlatformTest, RecordingPlatformTracesAndLogsMessageBoxes) {
    LogRecorder log;
    RecordingPlatform platform(dir.path());
    platform.messageBox("Oops", "No network");
    bool seen = false;
    for (auto& e : Trace::instance().events())
        if (e["ev"] == "messagebox") {
            EXPECT_EQ(e["title"], "Oops");
            EXPECT_EQ(e["text"], "No network");
            seen = true;
        }
    EXPECT_TRUE(seen);
    EXPECT_EQ(log.count(LogLevel::Info, "PLATFORM", "No network"), 1);
}

TEST_F(PlatformTest, InstanceDefaultsToARecordingPlatformAndCanBeReplaced) {
    Platform::setInstance(nullptr);
    Platform& fallback = Platform::instance();
    EXPECT_NE(dynamic_cast<RecordingPlatform*>(&fallback), nullptr);
    EXPECT_EQ(fallback.writablePath(), "/tmp/ck-data/");
    EXPECT_TRUE(fs::is_directory("/tmp/ck-data"));

    auto mine = std::make_unique<RecordingPlatform>(dir.path());
    Platform* raw = mine.get();
    Platform::setInstance(std::move(mine));
    EXPECT_EQ(&Platform::instance(), raw);
    EXPECT_EQ(Platform::instance().writablePath(), dir.path() + "/");
}

TEST_F(PlatformTest, MakeDirectoriesMakesParentsAndAcceptsExistingFolders) {
    EXPECT_TRUE(makeDirectories(dir.file("x/y/z")));
    EXPECT_TRUE(fs::is_directory(dir.file("x/y/z")));
    EXPECT_TRUE(makeDirectories(dir.file("x/y/z")));
}

TEST_F(PlatformTest, MakeDirectoriesFailsWithALogLineWhereAFileIsInTheWay) {
    test::writeFile(dir.file("file"), "x");
    LogRecorder log;
    EXPECT_FALSE(makeDirectories(dir.file("file/sub")));
    EXPECT_FALSE(makeDirectories(dir.file("file")));
    EXPECT_FALSE(makeDirectories(""));
    EXPECT_EQ(log.count(LogLevel::Error, "PLATFORM"), 3);
}

TEST_F(PlatformTest, SdlPlatformUsesTheGivenDataDir) {
    SdlPlatform platform(dir.file("data"));
    EXPECT_EQ(platform.writablePath(), dir.file("data") + "/");
    EXPECT_TRUE(fs::is_directory(dir.file("data")));
}

TEST_F(PlatformTest, SdlPlatformDefaultsToSdlsPreferencesFolder) {
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    SdlPlatform platform;
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform.writablePath(), dir.path() + "/CupcakeKitchen/cupcake-kitchen/");
    EXPECT_TRUE(fs::is_directory(platform.writablePath()));
}

} // namespace
} // namespace ck
