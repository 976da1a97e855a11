// What the real program logs when the environment, the command line or the files are hostile:
// one line per fault, each value quoted through the one clip (no value starts a line of its
// own), a denied file called denied, a bad file once a run, an ignored option said once.
#include "DesktopTestSupport.h"

#include "app/Assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace ck {
namespace {

namespace fs = std::filesystem;
using test::runGame;
using test::TempDir;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

int linesWith(const std::string& text, const std::string& part) {
    int n = 0;
    for (const std::string& line : linesOf(text))
        if (line.find(part) != std::string::npos) ++n;
    return n;
}

/// A copy of the game's assets the test may spoil.
std::string copyOfAssets(const TempDir& dir) {
    const std::string copy = dir.file("assets");
    fs::copy(std::string(CK_TEST_DIR) + "/../assets", copy, fs::copy_options::recursive);
    return copy;
}

const std::string kForged = "RENDER: [error] forged";

TEST(HostileLogLines, AHugeSamplerVariableWithANewlineIsOneShortEscapedLine) {
    TempDir dir;
    const auto env = test::environmentWithout(
        {"CK_SAMPLER"}, {"CK_SAMPLER=" + std::string(131'000, 'x') + "\n" + kForged});
    auto r = runGame(
        {"--headless", "--draw", "--quit-after", "0.1", "--data-dir", dir.file("data")}, &env);
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(linesWith(r.err, "CK_SAMPLER="), 1);
    for (const std::string& line : linesOf(r.err)) {
        EXPECT_LT(line.size(), 700u) << "the value is clipped";
        EXPECT_NE(line.rfind(kForged, 0), 0u) << "no line of its own";
    }
    EXPECT_NE(r.err.find("131023 bytes in all"), std::string::npos) << r.err.substr(0, 500);
}

TEST(HostileLogLines, APresentVariableWithANewlineCannotForgeALine) {
    TempDir dir;
    const auto env = test::environmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "CK_PRESENT"},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "CK_PRESENT=gpu\n" + kForged});
    auto r = runGame({"--quit-after", "0.2", "--data-dir", dir.file("data")}, &env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(linesWith(r.err, "CK_PRESENT='gpu\\n" + kForged + "' is not auto"), 1) << r.err;
    for (const std::string& line : linesOf(r.err))
        EXPECT_NE(line.rfind(kForged, 0), 0u) << r.err;
}

// The line a run ends with quotes what it was given: it stays one line.
TEST(HostileLogLines, TheEndLineQuotingAHostileArgumentIsOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--quit-after", "1", "--start-scene", "x\nFORGED: [error] yes"},
        {"--headless", "--quit-after", "1", "--bad\nFORGED: [error] yes"},
        {"--headless", "--replay", "/nonexistent\nFORGED: [error] yes"},
    };
    for (const auto& args : cases) {
        auto r = runGame(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
        EXPECT_EQ(linesWith(r.err, "\\nFORGED: [error] yes"), 1) << r.err;
    }
}

// An option that does nothing in the mode the others chose says so, once.
TEST(HostileLogLines, AnOptionWithoutEffectInThisModeSaysSoOnce) {
    TempDir dir;
    auto headless = runGame({"--headless", "--present", "software", "--quit-after", "0.5",
                             "--data-dir", dir.file("a")});
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
    EXPECT_EQ(linesWith(headless.err, "--present does nothing headless"), 1) << headless.err;
    auto games =
        runGame({"--headless", "--games", "2", "--quit-after", "0.5", "--data-dir", dir.file("c")});
    EXPECT_EQ(linesWith(games.err, "--games does nothing without --autoplay"), 1) << games.err;

    const auto env = test::environmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    auto window =
        runGame({"--host-online", "--quit-after", "0.5", "--data-dir", dir.file("b")}, &env);
    EXPECT_EQ(window.exitCode, 0) << window.err;
    EXPECT_EQ(linesWith(window.err, "--host-online does nothing in a window"), 1) << window.err;
}

// A picture that is there but may not be read is not "missing". Root reads anything, so the
// game runs as "nobody" there.
TEST(HostileLogLines, APictureThatMayNotBeReadIsCalledDeniedNotMissing) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const std::string assets = copyOfAssets(dir);
    const std::string picture = assets + "/SP_Bg.png";
    fs::permissions(picture, fs::perms::none);
    fs::create_directory(dir.file("data"));
    fs::permissions(dir.file("data"), fs::perms::all);
    testsupport::ChildSpec spec;
    const std::string exe = std::string(CK_BINARY_DIR) + "/cupcake-kitchen";
    if (::geteuid() == 0)
        spec.args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe};
    else
        spec.args = {exe};
    for (const char* a : {"--headless", "--quit-after", "1", "--assets"})
        spec.args.push_back(a);
    spec.args.push_back(assets);
    spec.args.push_back("--data-dir");
    spec.args.push_back(dir.file("data"));
    spec.searchPath = true;
    TempDir out;
    spec.stderrPath = out.file("err.txt");
    testsupport::ChildProcess child(spec);
    ASSERT_TRUE(child.running());
    EXPECT_EQ(child.wait(), 0);
    const std::string err = test::readFile(spec.stderrPath);
    EXPECT_EQ(linesWith(err, "[" + picture + "] cannot be read: Permission denied"), 1) << err;
    EXPECT_EQ(linesWith(err, "[" + picture + "] missing"), 0) << err;
}

// A picture missing from the folder and a spoiled burst file, over three whole games: the
// cache is emptied after every photo and every burst reads its file again, yet each fault is
// one line of the run.
TEST(HostileLogLines, EachBadFileIsLoggedOnceARun) {
    TempDir dir;
    const std::string assets = copyOfAssets(dir);
    fs::remove(assets + "/level_1_bg.png");
    test::writeFile(assets + "/" + asset::kCompletionBurst, "<plist>not a particle file");
    auto r = runGame({"--headless", "--autoplay", "--games", "3", "--assets", assets, "--data-dir",
                      dir.file("data")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("finished 3 game(s)"), std::string::npos) << r.err;
    EXPECT_EQ(linesWith(r.err, "level_1_bg.png] missing"), 1) << r.err;
    EXPECT_EQ(linesWith(r.err, std::string("[") + asset::kCompletionBurst + "]"), 1) << r.err;
}

} // namespace
} // namespace ck
