// The desktop host: quitting on a yes to the in-game question, the busy cursor, pictures saved into
// the user's folder, and connectivity from the network interfaces.
#include "desktop/DesktopHost.h"
#include "desktop/NetworkProbe.h"
#include "desktop/PicturesFolder.h"
#include "desktop/SavedPicture.h"

#include "app/GameState.h"
#include "bridge/BridgeTestSupport.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/Trace.h"
#include "support/Files.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <optional>
#include <sstream>

using bridgetest::LogCapture;
using bridgetest::TempDir;
using ck::DesktopHost;

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

using testsupport::readFile;

// Drives a DesktopHost by method name and checks what comes back through its hooks, the quit flag,
// the trace and the files on disk. The fixture installs a recording platform and turns trace
// collection on before it builds the host, and the tests read the members that the hooks write to.
// The end of a share waits in the main-thread queue, so a test must run that queue before it can
// see isShareRunning fall. The plain tests after the fixture cover the helpers: user-dirs parsing,
// interface flags, picture names and installing the host.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        ck::Platform::setInstance(
            std::make_unique<ck::RecordingPlatform>((dir.path() / "data").string()));
        ck::Trace::instance().clearEvents();
        ck::Trace::instance().setCollecting(true);
        // The quit request outlives a test, so it is cleared here and again in TearDown; a
        // leftover yes would make the exit test fail on its first check.
        ck::clearQuitRequest();
        DesktopHost::Hooks hooks;
        // Counts the question before answering it, so a test can tell being asked from having
        // agreed: with `yes` false, `leave` is dropped and nothing quits.
        hooks.askToLeave = [this](std::function<void()> leave) {
            ++questions;
            if (yes) leave();
        };
        hooks.pictureSaved = [this](const std::string& path) { saved.push_back(path); };
        hooks.setBusy = [this](bool on) { busy.push_back(on); };
        // A clock that stands still makes the picture's file name predictable and puts two shares
        // of one test in the same second.
        hooks.now = [] { return std::time_t(1767322245); };
        hooks.online = [] { return true; };
        host = std::make_unique<DesktopHost>(hooks);
    }
    void TearDown() override {
        // Work a test left queued runs now, while the platform is still installed, and cannot
        // spill into the next test.
        ck::MainThreadQueue::instance().runPending();
        ck::Trace::instance().setCollecting(false);
        ck::Trace::instance().clearEvents();
        ck::Platform::setInstance(nullptr);
        ck::clearQuitRequest();
        isShareRunning = false;
    }

    // Puts the picture in the data folder given to the platform in SetUp. `name` may contain
    // slashes, since writeFile creates the folders in between.
    fs::path picture(const std::string& name, const std::string& bytes) {
        fs::path p = dir.path() / "data" / name;
        writeFile(p, bytes);
        return p;
    }
    // Filters the events collected since SetUp. An event without an "ev" key reads as an empty
    // string and is passed over instead of throwing.
    std::vector<nlohmann::json> messageBoxes() const {
        std::vector<nlohmann::json> out;
        for (auto& e : ck::Trace::instance().events())
            if (e.value("ev", "") == "messagebox") out.push_back(e);
        return out;
    }

    TempDir dir;
    bool yes = false;
    int questions = 0;
    std::vector<std::string> saved;
    std::vector<bool> busy;
    // Declared last and so destroyed first: its hooks write to the members above through the
    // captured `this`.
    std::unique_ptr<DesktopHost> host;
};

TEST_F(Desktop, HasTheFourMethodsAndNoAdNetworks) {
    for (const ck::HostMethod& m : ck::kHostMethods) {
        std::string name = m.name;
        bool desktop = name == "showExitPop" || name == "showLoadingBar" || name == "sharePhoto" ||
                       name == "isConnected";
        EXPECT_EQ(host->hasMethod(m.name, m.signature), desktop) << name;
    }
    // The name alone is not enough: the same method asked for with a void signature is not found.
    EXPECT_FALSE(host->hasMethod("isConnected", "()V"));
    // The host does not offer these four, yet calling them is allowed and answers false.
    for (const char* ad : {"showStartAppFullAd", "showApplovinFullAd", "showStartAppRewardAd",
                           "showApplovinRewardAd"})
        EXPECT_FALSE(host->callBool(ad)) << ad;
    EXPECT_TRUE(host->callBool("isConnected"));
}

TEST_F(Desktop, ExitQuitsOnlyOnYes) {
    host->callVoid("showExitPop");
    EXPECT_FALSE(ck::quitRequested());
    ASSERT_EQ(questions, 1);
    // The hook reads `yes` when it runs, so this changes the answer of the host that is already
    // built.
    yes = true;
    host->callVoid("showExitPop");
    EXPECT_TRUE(ck::quitRequested());
}

TEST_F(Desktop, SharedPictureLandsInThePicturesFolderUnderAFreshName) {
    // Neither Pictures nor new exists yet, so the host has to create both levels.
    ScopedEnv pictures("XDG_PICTURES_DIR", (dir.path() / "Pictures" / "new").string());
    fs::path shot = picture("Saved_Image.png", "\x89PNG picture bytes");
    isShareRunning = true;

    host->callVoid("showLoadingBar");
    host->callVoidWithString("sharePhoto", shot.string());
    // showLoadingBar gives the true and sharePhoto the false, so the busy cursor ends with the
    // share.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));

    std::tm local{};
    std::time_t when = 1767322245;
    // The host names the file in local time, so the expected stamp is converted the same way and
    // the test holds in any time zone.
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path first =
        dir.path() / "Pictures" / "new" / ("Cupcake-Kitchen-" + std::string(stamp) + ".png");
    EXPECT_EQ(readFile(first), "\x89PNG picture bytes");
    // Told in the game, never in a system dialog that would stop it.
    EXPECT_EQ(saved, std::vector<std::string>{first.string()});
    EXPECT_TRUE(messageBoxes().empty());

    EXPECT_TRUE(isShareRunning) << "the share is done on the main thread";
    ck::MainThreadQueue::instance().runPending();
    EXPECT_FALSE(isShareRunning);

    // A second picture within the same second keeps the first.
    writeFile(shot, "second");
    host->callVoidWithString("sharePhoto", shot.string());
    // The plain name is taken, so the number goes on the end, starting at 2.
    fs::path second = first.parent_path() / ("Cupcake-Kitchen-" + std::string(stamp) + "-2.png");
    EXPECT_EQ(readFile(first), "\x89PNG picture bytes");
    EXPECT_EQ(readFile(second), "second");
}

TEST_F(Desktop, PathsAreCopiedAsFilesNeverRunAsCommands) {
    ScopedEnv pictures("XDG_PICTURES_DIR", (dir.path() / "Pictures").string());
    fs::path marker = dir.path() / "ran";
    // The marker's path brings its slashes along, so the picture lies several folders deep and its
    // own file name is only the last part, from "ran" on. A shell given this path would run touch
    // and create the marker.
    std::string name = "$(touch " + marker.string() + ");`touch " + marker.string() + "` 'x\".png";
    fs::path shot = picture(name, "bytes");
    host->callVoidWithString("sharePhoto", shot.string());
    EXPECT_FALSE(fs::exists(marker));
    // Exactly one entry: the copy arrived, and the quotes and spaces did not split it into
    // several.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir.path() / "Pictures"), fs::directory_iterator{}),
        1);
}

TEST_F(Desktop, AMissingPictureStillEndsTheShare) {
    ScopedEnv pictures("XDG_PICTURES_DIR", (dir.path() / "Pictures").string());
    LogCapture log;
    isShareRunning = true;
    host->callVoidWithString("sharePhoto", (dir.path() / "nothing.png").string());
    EXPECT_TRUE(log.has("is not a picture file"));
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_TRUE(saved.empty());
    ck::MainThreadQueue::instance().runPending();
    // The flag must fall on the failing path too, because a share that stays marked as running
    // would block the next one.
    EXPECT_FALSE(isShareRunning) << "sharing is not blocked for the rest of the run";
}

TEST_F(Desktop, PicturesFolderFollowsTheUsersSettings) {
    fs::path home = dir.path() / "home";
    fs::path config = dir.path() / "config";
    ScopedEnv homeVar("HOME", home.string());
    ScopedEnv configVar("XDG_CONFIG_HOME", config.string());
    {
        ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);
        EXPECT_EQ(ck::picturesFolder(), (home / "Pictures").string()) << "no user-dirs.dirs yet";
        // The file appears between two calls in the same process and the second must see it, so
        // the answer cannot be remembered from the first.
        writeFile(config / "user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        EXPECT_EQ(ck::picturesFolder(), (home / "Bilder").string());
    }
    {
        // user-dirs.dirs still names Bilder here, which shows that the variable wins over the
        // file.
        ScopedEnv pictures("XDG_PICTURES_DIR", "/srv/pictures");
        EXPECT_EQ(ck::picturesFolder(), "/srv/pictures");
    }
    {
        LogCapture log;
        // A relative value is logged and passed over, and the search goes on to the file instead
        // of stopping at the default.
        ScopedEnv pictures("XDG_PICTURES_DIR", "relative/pictures");
        EXPECT_EQ(ck::picturesFolder(), (home / "Bilder").string());
        EXPECT_TRUE(log.has("is not an absolute folder"));
    }
}

TEST(UserDirs, ReadsThePicturesEntryAsTheShellWould) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // An empty result means no usable entry. $HOME counts only as a whole word, so $HOMEWORK/x is
    // refused, and of two entries the later one wins.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/kim/Pictures"},
        {"XDG_PICTURES_DIR=\"/media/photos\"", "/media/photos"},
        {"  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/kim/My \"Pics\""},
        {"#XDG_PICTURES_DIR=\"/commented\"\n", ""},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", ""},
        {"XDG_PICTURES_DIR=\"relative/dir\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME/open\n", ""},
        {"XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"\n", "/second"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/kim"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ck::userDirsPictures(c.text, "/home/kim"), c.expected) << c.text;
    // Without a home, $HOME/P must not turn into /P at the root of the disk.
    EXPECT_EQ(ck::userDirsPictures("XDG_PICTURES_DIR=\"$HOME/P\"", ""), "") << "no home known";
}

TEST(NetworkInterfaces, OnlyAnInterfaceUpRunningAndNotLoopbackCounts) {
    struct Case {
        std::vector<unsigned> flags;
        bool up;
    };
    // Up and running must hold for one and the same interface: in the fourth case loopback has
    // both flags and the other interface only IFF_RUNNING, which is not enough.
    const Case cases[] = {
        {{}, false},
        {{IFF_UP | IFF_RUNNING | IFF_LOOPBACK}, false},
        {{IFF_UP | IFF_RUNNING | IFF_LOOPBACK, IFF_UP}, false},
        {{IFF_UP | IFF_RUNNING | IFF_LOOPBACK, IFF_RUNNING}, false},
        {{IFF_UP | IFF_RUNNING | IFF_LOOPBACK, IFF_UP | IFF_RUNNING}, true},
        {{IFF_UP | IFF_RUNNING | IFF_BROADCAST}, true},
    };
    for (const Case& c : cases) {
        // Sized once before any address is taken, so the ifa_next pointers into the vector stay
        // valid.
        std::vector<ifaddrs> list(c.flags.size());
        for (size_t i = 0; i < list.size(); ++i) {
            list[i] = ifaddrs{};
            list[i].ifa_flags = c.flags[i];
            list[i].ifa_next = i + 1 < list.size() ? &list[i + 1] : nullptr;
        }
        // An empty list is a null head; data() of an empty vector need not be null, hence the
        // choice.
        EXPECT_EQ(ck::anyNetworkInterfaceUp(list.empty() ? nullptr : list.data()), c.up)
            << ::testing::PrintToString(c.flags);
    }
}

TEST(PictureName, IsTheGamesNameAndTheLocalTime) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so month 0 becomes 01 in the name.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    // Lets mktime work out daylight saving itself, so the hour comes back as 03 in the local zone.
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);
    EXPECT_EQ(ck::pictureFileName(when), "Cupcake-Kitchen-20260102-030405.png");
    EXPECT_EQ(ck::pictureFileName(when, 3), "Cupcake-Kitchen-20260102-030405-3.png");
}

TEST(DesktopInstall, MakesTheDesktopHostTheOneInUse) {
    ck::installDesktopHost();
    EXPECT_NE(dynamic_cast<DesktopHost*>(&ck::HostActivity::instance()), nullptr);
    // The instance is shared by the whole process, so it is taken out again for the tests that
    // follow.
    ck::HostActivity::setInstance(nullptr);
}

} // namespace
