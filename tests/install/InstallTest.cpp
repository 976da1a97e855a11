// The installed game: `cmake --install` into a temporary prefix, the installed program played
// from another folder, and the files a desktop and a software centre read from the install.
#include "desktop/Options.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace ck {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

const fs::path kSourceDir = fs::path(CK_TEST_DIR).parent_path();
const fs::path kPackagingOut = fs::path(CK_BINARY_DIR) / "packaging";
constexpr const char* kPhoto = "Cake_Decoration_Photo.png";

struct Ran {
    int exitCode = -1;
    std::string out; // stdout and stderr together
};

/// Runs `argv` (its program looked up on PATH) in the folder `cwd`, its output captured; 127
/// when it cannot be started.
Ran run(const std::vector<std::string>& argv, const fs::path& cwd) {
    testsupport::TempDir tmp("ck-install-out");
    testsupport::ChildSpec spec;
    spec.args = argv;
    spec.stdoutPath = tmp.file("out.txt");
    spec.stderrToStdout = true;
    spec.cwd = cwd.string();
    spec.searchPath = true;
    testsupport::ChildProcess child(spec);
    Ran r;
    r.exitCode = child.running() ? child.wait() : 127;
    r.out = readFile(spec.stdoutPath);
    return r;
}

/// The one file of the build's packaging output ending in `suffix` (the name holds the app id).
fs::path packagingFile(const std::string& suffix) {
    for (const auto& e : fs::directory_iterator(kPackagingOut)) {
        std::string name = e.path().filename().string();
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return e.path();
    }
    return {};
}

bool onPath(const std::string& tool) {
    return run({"sh", "-c", "command -v " + tool}, fs::temp_directory_path()).exitCode == 0;
}

/// One install for the whole suite: it copies every asset, so it is made once.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<testsupport::TempDir>("ck-install");
        Ran r =
            run({CK_CMAKE_COMMAND, "--install", CK_BINARY_DIR, "--prefix", root_->file("prefix")},
                root_->path());
        installLog_ = r.out;
        installed_ = r.exitCode == 0;
    }
    static void TearDownTestSuite() { root_.reset(); }
    void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed:\n" << installLog_; }

    static fs::path prefix() { return root_->file("prefix"); }
    static fs::path scratch(const std::string& name) {
        fs::path p = root_->file(name);
        fs::create_directories(p);
        return p;
    }

    static inline std::unique_ptr<testsupport::TempDir> root_;
    static inline std::string installLog_;
    static inline bool installed_ = false;
};

TEST_F(Installed, LaysOutTheUsualTree) {
    std::string appId = packagingFile(".desktop").stem().string();
    ASSERT_FALSE(appId.empty()) << "no desktop file in " << kPackagingOut;
    std::vector<std::string> files = {
        "games/cupcake-kitchen",
        "share/cupcake-kitchen/SP_Bg.png",
        "share/applications/" + appId + ".desktop",
        "share/metainfo/" + appId + ".metainfo.xml",
        "share/man/man6/cupcake-kitchen.6.gz",
        "share/doc/cupcake-kitchen/copyright",
        "share/doc/cupcake-kitchen/changelog.gz",
    };
    for (int size : {48, 64, 128, 256, 512})
        files.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                        "/apps/cupcake-kitchen.png");
    for (const std::string& f : files)
        EXPECT_TRUE(fs::is_regular_file(prefix() / f)) << f;
    // Every asset of the source tree, and nothing of the build tree's.
    for (const auto& e : fs::directory_iterator(kSourceDir / "assets"))
        EXPECT_TRUE(fs::exists(prefix() / "share/cupcake-kitchen" / e.path().filename()))
            << e.path().filename();
}

// Moved elsewhere after the install and started from an unrelated folder, the game still finds
// its own assets and plays a whole game; its photo lands in the data folder.
TEST_F(Installed, AMovedInstallPlaysAWholeGameFromAnotherFolder) {
    fs::path moved = root_->file("moved/somewhere");
    fs::create_directories(moved.parent_path());
    fs::rename(prefix(), moved);
    fs::path data = scratch("data"), elsewhere = scratch("elsewhere");
    Ran r = run({(moved / "games/cupcake-kitchen").string(), "--headless", "--autoplay",
                 "--data-dir", data.string()},
                elsewhere);
    fs::rename(moved, prefix());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(data / kPhoto)) << r.out;
    EXPECT_EQ(r.out.find("[error]"), std::string::npos) << r.out;
}

// The assets read are the installed ones, not the source tree's this build also knows.
TEST_F(Installed, ReadsTheInstalledAssets) {
    fs::path picture = prefix() / "share/cupcake-kitchen/SP_Bg.png";
    fs::path kept = root_->file("SP_Bg.png");
    fs::rename(picture, kept);
    Ran r = run({(prefix() / "games/cupcake-kitchen").string(), "--headless", "--quit-after", "1"},
                scratch("elsewhere"));
    fs::rename(kept, picture);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("[" + picture.lexically_normal().string() + "] missing"),
              std::string::npos)
        << r.out;
}

// Names: an installed game whose assets folder is gone (missing, a link loop, a file in its
// place) names the folder it looked in and never reads the build tree's assets instead.
TEST_F(Installed, AMissingAssetsFolderIsNamedAndNeverReplacedByTheSourceTrees) {
    const fs::path assets = prefix() / "share/cupcake-kitchen";
    const fs::path kept = root_->file("kept-assets");
    fs::rename(assets, kept);
    for (const std::string lies : {"missing", "link loop", "a file"}) {
        if (lies == "link loop") fs::create_symlink(assets, assets);
        if (lies == "a file") std::ofstream(assets) << "not a folder";
        Ran r = run({(prefix() / "games/cupcake-kitchen").string(), "--headless", "--quit-after",
                     "1", "--data-dir", scratch("data-" + lies).string()},
                    scratch("elsewhere"));
        fs::remove(assets);
        EXPECT_NE(
            r.out.find("[" + assets.lexically_normal().string() + "] the assets folder is missing"),
            std::string::npos)
            << lies << ":\n"
            << r.out;
        EXPECT_EQ(r.out.find((kSourceDir / "assets").string()), std::string::npos)
            << lies << ": the source tree's assets were read:\n"
            << r.out;
    }
    fs::rename(kept, assets);
}

TEST_F(Installed, TheDesktopFileIsValid) {
    if (!onPath("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    Ran r = run({"desktop-file-validate", packagingFile(".desktop").string()}, root_->path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

TEST_F(Installed, TheMetainfoIsValid) {
    if (!onPath("appstreamcli"))
        GTEST_SKIP() << "appstreamcli is not installed (package appstream)";
    // --no-net: the check never reaches for the screenshots' or home page's address.
    Ran r = run({"appstreamcli", "validate", "--no-net", "--explain",
                 packagingFile(".metainfo.xml").string()},
                root_->path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

// One version everywhere: what --version prints is the metainfo's release and the manual's.
TEST_F(Installed, TheVersionIsTheSameEverywhere) {
    Ran r = run({(prefix() / "games/cupcake-kitchen").string(), "--version"}, root_->path());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, std::regex("cupcake-kitchen (\\S+)\n"))) << r.out;
    std::string version = m[1];
    EXPECT_NE(readFile(packagingFile(".metainfo.xml").string())
                  .find("<release version=\"" + version + "\""),
              std::string::npos);
    EXPECT_NE(readFile((kPackagingOut / "cupcake-kitchen.6").string())
                  .find("\"cupcake-kitchen " + version + "\""),
              std::string::npos);
}

// The software centre's pictures are the ones ./dev shots makes: a renamed screenshot shows.
TEST_F(Installed, TheMetainfoScreenshotsAreInDocsScreens) {
    std::string xml = readFile(packagingFile(".metainfo.xml").string());
    std::regex image("<image>[^<]*/screens/([^<]+)</image>");
    int named = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), image);
         it != std::sregex_iterator(); ++it, ++named)
        EXPECT_TRUE(fs::is_regular_file(kSourceDir / "docs/screens" / (*it)[1].str()))
            << (*it)[1].str();
    EXPECT_GT(named, 0);
}

// The manual and the menu entry name the prefix given to `cmake --install --prefix`, not the
// one the build was configured with.
TEST_F(Installed, TheManualAndTheMenuEntryNameTheInstalledPrefix) {
    Ran manual = run({"gzip", "-dc", (prefix() / "share/man/man6/cupcake-kitchen.6.gz").string()},
                     root_->path());
    ASSERT_EQ(manual.exitCode, 0) << manual.out;
    EXPECT_NE(manual.out.find(".I " + prefix().string() + "/share/cupcake-kitchen/\n"),
              std::string::npos)
        << manual.out;
    EXPECT_EQ(manual.out.find("@CK_INSTALLED_PREFIX@"), std::string::npos);
    std::string appId = packagingFile(".desktop").stem().string();
    std::string desktop =
        readFile((prefix() / "share/applications" / (appId + ".desktop")).string());
    EXPECT_NE(desktop.find("\nExec=" + prefix().string() + "/games/cupcake-kitchen\n"),
              std::string::npos)
        << desktop;
}

// `./dev play` builds the program alone: the install needs nothing else of the build (the
// manual and the changelog are compressed while installing).
TEST_F(Installed, NeedsNothingBuiltButTheProgram) {
    const fs::path hidden = root_->file("hidden");
    fs::create_directories(hidden);
    std::vector<fs::path> moved;
    for (const auto& e : fs::directory_iterator(kPackagingOut))
        if (e.path().extension() == ".gz") moved.push_back(e.path());
    for (const fs::path& p : moved)
        fs::rename(p, hidden / p.filename());
    Ran r = run({CK_CMAKE_COMMAND, "--install", CK_BINARY_DIR, "--prefix", root_->file("bare")},
                root_->path());
    for (const fs::path& p : moved)
        fs::rename(hidden / p.filename(), p);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(root_->file("bare") + "/share/man/man6/cupcake-kitchen.6.gz"));
    EXPECT_TRUE(
        fs::is_regular_file(root_->file("bare") + "/share/doc/cupcake-kitchen/changelog.gz"));
}

// A new option not written into the manual shows here.
TEST_F(Installed, TheManualNamesEveryOption) {
    std::string manual = readFile((kSourceDir / "packaging/cupcake-kitchen.6.in").string());
    std::string usage = usageText();
    std::regex option("--([a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it) {
        std::string escaped = std::regex_replace((*it)[1].str(), std::regex("-"), "\\-");
        EXPECT_NE(manual.find("\\-\\-" + escaped), std::string::npos) << (*it)[0];
    }
}

} // namespace
} // namespace ck
