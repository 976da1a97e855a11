/*
 * Tests the platform layer: where writable data goes, how links and message boxes are reported,
 * and how an external link opener is found and started. Many tests call a platform object and then
 * read the events collected by the global Trace and the log lines caught by a LogRecorder. The
 * fixture empties the trace and drops the installed Platform around the tests, because both are
 * global and would carry over. Some tests change PATH or XDG_DATA_HOME, which affects the whole
 * process, so they cannot share it with tests running at the same time.
 */
#include "engine/platform/Platform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/Trace.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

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
        // A test may have installed a platform that writes into dir. It is dropped here, while dir
        // still exists, so that the next test does not get it.
        Platform::setInstance(nullptr);
    }
    TempDir dir;
};

TEST_F(PlatformTest, RecordingPlatformMakesItsFolderAndEndsItWithASlash) {
    RecordingPlatform platform(dir.file("a/b"));
    EXPECT_EQ(platform.writablePath(), dir.file("a/b") + "/");
    EXPECT_TRUE(fs::is_directory(dir.file("a/b")));
    // A path that already ends in a slash must not gain a second one.
    RecordingPlatform slashed(dir.path() + "/");
    EXPECT_EQ(slashed.writablePath(), dir.path() + "/");
}

TEST_F(PlatformTest, RecordingPlatformTracesAndLogsURLsWithoutOpeningThem) {
    LogRecorder log;
    RecordingPlatform platform(dir.path());
    EXPECT_FALSE(platform.openURL("https://play.google.com/store/apps/details?id=x"));
    auto events = Trace::instance().events();
    // Taking back() of an empty list is undefined, so the test has to stop here if no event came.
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
    // Clearing first makes the next instance() call produce the fallback, whatever ran before.
    Platform::setInstance(nullptr);
    Platform& fallback = Platform::instance();
    EXPECT_NE(dynamic_cast<RecordingPlatform*>(&fallback), nullptr);
    EXPECT_EQ(fallback.writablePath(), "/tmp/ck-data/");
    EXPECT_TRUE(fs::is_directory("/tmp/ck-data"));

    auto mine = std::make_unique<RecordingPlatform>(dir.path());
    // The address is taken before the move, which leaves the unique_ptr empty. It is only
    // compared, since setInstance() now has the ownership.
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
    // One line for each failure above: a file as parent, a file as the target itself, and an empty
    // path.
    EXPECT_EQ(log.count(LogLevel::Error, "PLATFORM"), 3);
}

TEST_F(PlatformTest, SdlPlatformUsesTheGivenDataDir) {
    SdlPlatform platform(dir.file("data"));
    EXPECT_EQ(platform.writablePath(), dir.file("data") + "/");
    EXPECT_TRUE(fs::is_directory(dir.file("data")));
}

TEST_F(PlatformTest, SdlPlatformDefaultsToSdlsPreferencesFolder) {
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // On Linux SDL builds its preferences folder from XDG_DATA_HOME, an organisation name and an
    // application name. The folder is settled in the constructor, so the variable is needed only
    // around this line.
    SdlPlatform platform;
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform.writablePath(), dir.path() + "/CupcakeKitchen/cupcake-kitchen/");
    EXPECT_TRUE(fs::is_directory(platform.writablePath()));
}

/// Sets PATH until the end of the scope.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        // The old value is copied before setenv(), which may invalidate the pointer that getenv()
        // returned.
        if (const char* old = std::getenv("PATH")) m_old = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

void writeScript(const std::string& path, const std::string& body, bool executable) {
    // The temporary stream closes at the end of this statement. The script is then complete before
    // it is used, and Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, executable ? fs::perms::owner_all
                                     : fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PlatformTest, SdlPlatformWithoutALinkOpenerSaysSo) {
    LogRecorder log;
    fs::create_directories(dir.file("bin"));
    // PATH holds nothing but an empty folder, so an opener installed on the machine cannot be
    // found.
    ScopedPath path(dir.file("bin"));
    SdlPlatform platform(dir.file("data"));
    EXPECT_FALSE(platform.openURL("https://example.invalid/page"));
    auto url = Trace::instance().events().back();
    EXPECT_EQ(url["ev"], "url");
    EXPECT_EQ(url["opened"], false);
    EXPECT_EQ(log.count(LogLevel::Error, "PLATFORM", "no xdg-open"), 1);
}

TEST_F(PlatformTest, SdlPlatformHandsTheLinkToTheOpener) {
    fs::create_directories(dir.file("bin"));
    // A stand-in opener that only writes down what it was given.
    writeScript(dir.file("bin/xdg-open"), "printf '%s' \"$1\" > '" + dir.file("got") + "'\n", true);
    // The folder with the script comes first, so it wins over an opener in the system folders.
    ScopedPath path(dir.file("bin") + ":/usr/bin:/bin");
    SdlPlatform platform(dir.file("data"));
    EXPECT_TRUE(platform.openURL("https://example.invalid/page"));
    // openURL() may return before the script has run, so this polls for up to 200 * 10 ms = 2 s.
    // If the file never comes, the text read below is empty and the comparison fails.
    for (int i = 0; i < 200 && !fs::exists(dir.file("got")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir.file("got"));
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "https://example.invalid/page");
}

TEST_F(PlatformTest, ProgramsAreFoundOnlyAsExecutablesInAbsoluteFolders) {
    fs::create_directories(dir.file("a"));
    fs::create_directories(dir.file("b"));
    writeScript(dir.file("a/tool"), "", false);
    writeScript(dir.file("b/tool"), "", true);
    {
        ScopedPath path(dir.file("a") + ":" + dir.file("b"));
        EXPECT_EQ(findProgramOnPath("tool"), dir.file("b/tool")) << "the first is not executable";
        EXPECT_EQ(findProgramOnPath("b/tool"), "") << "names only, never paths";
        EXPECT_EQ(findProgramOnPath(""), "");
    }
    // This splits into an empty entry, "." and "b". Shells take an empty entry as the current
    // folder, so accepting any of them would make the result depend on where the process was
    // started.
    ScopedPath relative(":.:b");
    EXPECT_EQ(findProgramOnPath("tool"), "") << "relative folders are skipped";
}

TEST_F(PlatformTest, AnOnlineRecordingPlatformReportsLinksOpened) {
    RecordingPlatform platform(dir.path());
    // With this set, openURL() returns true and traces the link as opened, the opposite of the
    // default tested above.
    platform.setLinksOpen(true);
    EXPECT_TRUE(platform.openURL("mailto:to=a@b.c"));
    EXPECT_EQ(Trace::instance().events().back()["opened"], true);
}

} // namespace
} // namespace ck
