// The real program where a run cannot do what it was asked: every case ends with the exit code
// of README's table and one line that says why (grouped: exit codes, then start-up).
#include "DesktopTestSupport.h"

#include "desktop/Options.h"
#include "desktop/RunOutcome.h"
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {

namespace fs = std::filesystem;
using test::Ran;
using test::runGame;
using test::TempDir;

/// The lines the program itself printed to end the run (log lines carry a subsystem tag).
std::vector<std::string> programLines(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("cupcake-kitchen: ", 0) == 0) out.push_back(line);
    return out;
}

size_t lineCount(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

/// Runs the game as a user who owns none of the test's folders: root writes anywhere, so it
/// gives up root for "nobody" (setpriv); anyone else runs as is.
Ran runAsAnotherUser(const std::vector<std::string>& args, const TempDir& out) {
    const std::string exe = std::string(CK_BINARY_DIR) + "/cupcake-kitchen";
    testsupport::ChildSpec spec;
    if (::geteuid() == 0)
        spec.args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe};
    else
        spec.args = {exe};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.searchPath = true;
    spec.stdoutPath = out.file("stdout.txt");
    spec.stderrPath = out.file("stderr.txt");
    testsupport::ChildProcess child(spec);
    Ran r;
    r.exitCode = child.running() ? child.wait() : 127;
    r.out = test::readFile(spec.stdoutPath);
    r.err = test::readFile(spec.stderrPath);
    return r;
}

/// A folder anyone may look into and read, but only its owner (root, or the test's user
/// with the write bit taken away) may write.
std::string readOnlyFolder(const TempDir& dir, const std::string& name) {
    fs::permissions(dir.path(), fs::perms(0755));
    const std::string path = dir.file(name);
    fs::create_directory(path);
    fs::permissions(path, fs::perms(::geteuid() == 0 ? 0755 : 0555));
    return path;
}

// --- Exit codes ---------------------------------------------------------------------------------

// All pictures missing: the autoplayer sees no hand and stops after its 120 s; that is no
// finished game.
TEST(HostileExitCodes, AnAutoplayerThatGivesUpEndsWithThreeAndOneLine) {
    TempDir dir;
    fs::create_directory(dir.file("no-pictures"));
    auto r = runGame({"--headless", "--autoplay", "--assets", dir.file("no-pictures"), "--data-dir",
                      dir.file("data")});
    EXPECT_EQ(r.exitCode, kExitTimedOut) << r.err;
    const auto lines = programLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find("the autoplayer gave up in level_1 after 120 s"), std::string::npos)
        << lines[0];
    EXPECT_EQ(r.err.find("giving up"), std::string::npos) << "said once, by the runner";
}

TEST(HostileExitCodes, ATraceThatTakesNoLineEndsTheRunWithOneAndOneLine) {
    TempDir dir;
    auto r = runGame(
        {"--headless", "--autoplay", "--trace", "/dev/full", "--data-dir", dir.file("data")});
    EXPECT_EQ(r.exitCode, kExitFailure) << r.err;
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("--trace: cannot write '/dev/full': No space left on device"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.file("data/Cake_Decoration_Photo.png")))
        << "it ended at once, not after a whole game for nothing";
}

TEST(HostileExitCodes, AShotsFolderThatCannotBeMadeEndsTheRunWithOneAndOneLine) {
    TempDir dir;
    test::writeFile(dir.file("a-file"), "x");
    auto r = runGame({"--headless", "--autoplay", "--shots-dir", dir.file("a-file/shots"),
                      "--data-dir", dir.file("data")});
    EXPECT_EQ(r.exitCode, kExitFailure) << r.err;
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("--shots-dir: cannot write screenshots into '" + dir.file("a-file/shots") +
                         "': Not a directory"),
              std::string::npos)
        << r.err;
}

TEST(HostileExitCodes, AShotsFolderThatCannotBeWrittenEndsTheRunWithOneAndOneLine) {
    TempDir dir;
    const std::string shots = readOnlyFolder(dir, "shots");
    fs::create_directory(dir.file("data"));
    fs::permissions(dir.file("data"), fs::perms::all);
    TempDir out;
    fs::permissions(out.path(), fs::perms(0777));
    auto r = runAsAnotherUser(
        {"--headless", "--autoplay", "--shots-dir", shots, "--data-dir", dir.file("data")}, out);
    EXPECT_EQ(r.exitCode, kExitFailure) << r.err;
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    EXPECT_NE(
        r.err.find("--shots-dir: cannot write screenshots into '" + shots + "': Permission denied"),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(shots));
}

// README's table, the --help text and the codes the program uses say the same.
TEST(HostileExitCodes, TheReadmeTableAgreesWithTheProgram) {
    const std::string readme = test::readFile(std::string(CK_TEST_DIR) + "/../README.md");
    auto row = [&](int code) {
        std::smatch m;
        std::regex line("\\n\\| " + std::to_string(code) + " \\| ([^\\n]*)\\|\\n");
        return std::regex_search(readme, m, line) ? m[1].str() : std::string();
    };
    EXPECT_NE(row(kExitFailure).find("trace"), std::string::npos) << row(kExitFailure);
    EXPECT_NE(row(kExitFailure).find("screenshot folder"), std::string::npos);
    EXPECT_NE(row(kExitFailure).find("cannot be written"), std::string::npos);
    EXPECT_NE(row(kExitBadInput).find("bad input"), std::string::npos) << row(kExitBadInput);
    EXPECT_NE(row(kExitTimedOut).find("until-scene"), std::string::npos) << row(kExitTimedOut);
    EXPECT_NE(row(kExitTimedOut).find("autoplayer"), std::string::npos) << row(kExitTimedOut);
    const std::string usage = usageText();
    EXPECT_NE(usage.find("3 a replay's until-scene timed out, or the autoplayer"),
              std::string::npos)
        << usage;
}

// --- Settings -----------------------------------------------------------------------------------

// A compact file under the read cap, with the game's own keys in it as any file the game
// wrote has, is written back at the end of the run: the run ends cleanly (it ended with exit
// 1 and nothing saved when the file came back 1.5 times larger, indented).
TEST(HostileSettings, ACompactStoreUnderTheCapIsSavedAndTheRunEndsCleanly) {
    TempDir dir;
    fs::create_directory(dir.file("data"));
    const std::string path = dir.file("data/settings.json");
    {
        // The keys a first run writes, then the file rewritten compact and filled up.
        auto first = runGame({"--headless", "--quit-after", "1", "--data-dir", dir.file("data")});
        ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    std::string own = test::readFile(path);
    own.erase(std::remove_if(own.begin(), own.end(), [](char c) { return c == '\n' || c == ' '; }),
              own.end());
    ASSERT_EQ(own.back(), '}');
    own.pop_back();
    int entries = 0;
    while (own.size() + 200 < SettingsStore::kMaxFileBytes)
        own += ",\"entry_" + std::to_string(entries++) +
               "\":{\"type\":\"string\",\"value\":\"ADMOB\"}";
    test::writeFile(path, own + "}");

    auto r = runGame({"--headless", "--quit-after", "1", "--data-dir", dir.file("data")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("not written"), std::string::npos) << r.err;
    EXPECT_LE(fs::file_size(path), SettingsStore::kMaxFileBytes);
    SettingsStore reread;
    reread.open(path);
    EXPECT_EQ(reread.getString("entry_" + std::to_string(entries - 1)), "ADMOB");
    EXPECT_TRUE(reread.getBool("isGameLaunchFirstTime"));
}

// A file under the read cap whose written form would pass it (floats written "1e38" come
// back as "1e+38") could never be saved again: it is kept aside with one line, and the run
// saves its defaults and ends cleanly.
TEST(HostileSettings, AStoreThatCouldNotBeWrittenBackIsKeptAsideAndTheRunSavesItsOwn) {
    TempDir dir;
    fs::create_directory(dir.file("data"));
    const std::string path = dir.file("data/settings.json");
    std::string text = "{";
    for (int i = 0; text.size() + 60 < SettingsStore::kMaxFileBytes; ++i)
        text += std::string(i ? "," : "") + "\"f" + std::to_string(i) +
                "\":{\"type\":\"float\",\"value\":1e38}";
    test::writeFile(path, text + "}");
    auto r = runGame({"--headless", "--quit-after", "1", "--data-dir", dir.file("data")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(lineCount(r.err.substr(0, r.err.find("ADS:"))), 1u) << r.err;
    EXPECT_NE(r.err.find("bytes once written back, more than the 1048576"), std::string::npos)
        << r.err;
    SettingsStore reread;
    reread.open(path);
    EXPECT_TRUE(reread.getBool("isGameLaunchFirstTime"));
}

// --- Start-up -----------------------------------------------------------------------------------

TEST(HostileStartUp, ADataFolderThatCanBeReadButNotWrittenIsRefusedBeforeAnyonePlays) {
    TempDir dir;
    const std::string data = readOnlyFolder(dir, "data");
    TempDir out;
    fs::permissions(out.path(), fs::perms(0777));
    auto r = runAsAnotherUser(
        {"--headless", "--autoplay", "--data-dir", data, "--trace", out.file("trace.jsonl")}, out);
    ASSERT_NE(r.exitCode, 127) << "cannot start setpriv";
    EXPECT_EQ(r.exitCode, kExitFailure) << r.err;
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find("cannot write into the data folder '" + data +
                         "/' (Permission denied): nothing could be saved"),
              std::string::npos)
        << r.err;
    for (auto& e : test::readTrace(out.file("trace.jsonl")))
        EXPECT_NE(e.value("ev", ""), "scene") << "no scene was entered: " << e.dump();
    EXPECT_TRUE(fs::is_empty(data)) << "and nothing was left in it";
}

// --version and --help open no window: they run without a display, and print nothing else
// (not even an environment variable's complaint).
TEST(HostileStartUp, VersionAndHelpNeedNoDisplayAndSayNothingElse) {
    const auto env = test::environmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
        {"CK_SAMPLER=" + std::string(131'000, 'x') + "\nRENDER: [error] forged"});
    for (const char* option : {"--version", "--help"}) {
        auto r = runGame({option}, &env);
        EXPECT_EQ(r.exitCode, 0) << option << ": " << r.err;
        EXPECT_EQ(r.err, "") << option;
        EXPECT_NE(r.out.find("cupcake-kitchen"), std::string::npos) << option;
    }
}

} // namespace
} // namespace ck
