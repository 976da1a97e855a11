/*
 * Checks how the game's command line is parsed, without starting the game. Tables of argument
 * lists go through parseOptions, and the tests look at the outcome, the exit code, the error text
 * and the filled fields; accepted options also go on to optionsWithoutEffect. The last two tests
 * read the README and the manual page as plain text and compare the options found there with
 * ck::optionSynopses(). A new, renamed or moved option therefore has to be changed in both
 * documents as well, or these tests fail.
 */
#include "desktop/Options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace ck {
namespace {

// The arguments stand without the program's name, as parseOptions takes them. The check is a
// function because each case looks at different fields.
struct GoodCase {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
};

TEST(Options, GoodCommandLinesFillTheirFields) {
    const std::vector<GoodCase> cases = {
        {{},
         [](const Options& o) {
             EXPECT_FALSE(o.headless);
             EXPECT_FALSE(o.fullscreen);
             EXPECT_FALSE(o.draw);
             // Seed and quit time are optionals, so that "not given" differs from a given 0, which
             // is a valid quit time in a later case.
             EXPECT_FALSE(o.seed.has_value());
             EXPECT_FALSE(o.quitAfter.has_value());
             EXPECT_DOUBLE_EQ(o.step, 1.0 / 60);
             EXPECT_TRUE(o.launch.empty());
         }},
        {{"--headless", "--quit-after", "2.5"},
         [](const Options& o) {
             EXPECT_TRUE(o.headless);
             // An ASSERT leaves only this lambda, which is enough to keep the next line from
             // reading an empty optional.
             ASSERT_TRUE(o.quitAfter.has_value());
             EXPECT_DOUBLE_EQ(*o.quitAfter, 2.5);
         }},
        {{"--headless", "--replay", "r.txt", "--trace", "t.jsonl", "--seed", "42", "--start-scene",
          "level_3", "--data-dir", "/tmp/d", "--assets", "/a", "--step", "0.01", "--draw"},
         [](const Options& o) {
             EXPECT_EQ(o.replayPath, "r.txt");
             EXPECT_EQ(o.tracePath, "t.jsonl");
             // The fallback differs from the expected value, so an option that was not stored
             // fails the comparison instead of reading an empty optional.
             EXPECT_EQ(o.seed.value_or(0), 42u);
             EXPECT_EQ(o.startScene, "level_3");
             EXPECT_EQ(o.dataDir, "/tmp/d");
             EXPECT_EQ(o.assetsDir, "/a");
             EXPECT_DOUBLE_EQ(o.step, 0.01);
             EXPECT_TRUE(o.draw);
         }},
        {{"--trace=out file.jsonl", "--seed=18446744073709551615", "--quit-after=0"},
         [](const Options& o) {
             // With the `--name=value` form the value is all that follows the equals sign, and a
             // space inside it is kept.
             EXPECT_EQ(o.tracePath, "out file.jsonl");
             // This is 2^64 - 1, the largest seed that fits; one more is among the bad cases
             // below.
             EXPECT_EQ(o.seed.value_or(0), 18446744073709551615ull);
             // The fallback is -1 here because 0 is the value expected, and a fallback of 0 would
             // hide a missing one.
             EXPECT_DOUBLE_EQ(o.quitAfter.value_or(-1), 0);
         }},
        {{"--fullscreen", "--quit-after", "1e1"},
         [](const Options& o) {
             EXPECT_TRUE(o.fullscreen);
             EXPECT_DOUBLE_EQ(o.quitAfter.value_or(0), 10);
         }},
        // The autoplayer ends a headless run by itself.
        {{"--headless", "--autoplay", "--games", "3", "--demo-ads", "--ad-config-url",
          "http://127.0.0.1:8080/ads.json"},
         [](const Options& o) {
             EXPECT_TRUE(o.autoplay());
             // The launch map is keyed by the option's name without its dashes and holds text: a
             // plain switch is stored as "1", a number as it was typed.
             EXPECT_EQ(o.launch.at("autoplay"), "1");
             EXPECT_EQ(o.launch.at("games"), "3");
             EXPECT_EQ(o.launch.at("demo-ads"), "1");
             EXPECT_EQ(o.launch.at("ad-config-url"), "http://127.0.0.1:8080/ads.json");
         }},
        {{"--headless", "--quit-after", "1", "--no-parental-gate", "--host-online"},
         [](const Options& o) {
             EXPECT_EQ(o.launch.at("no-parental-gate"), "1");
             EXPECT_EQ(o.launch.at("host-online"), "1");
         }},
        {{"--headless", "--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
    };
    for (const GoodCase& c : cases) {
        std::string line;
        for (auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        OptionsResult r = parseOptions(c.args);
        // Stops the whole test at the first refused case, since the options of a failed parse are
        // not worth checking. The scoped trace above names the command line in the failure.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.exitCode, 0);
        c.check(r.options);
    }
}

struct BadCase {
    std::vector<std::string> args;
    std::string message; // a part of the one error line
};

TEST(Options, BadCommandLinesNameTheOptionAndExitWithTwo) {
    // Many cases sit just past a limit: 18446744073709551616 is 2^64, one too many for a seed, and
    // 1e-300 is above zero yet below the smallest step. A following `--headless` is not taken as
    // the value of `--trace`, while `-1` is taken as a value and then refused for what it says.
    // Shorter messages pin only the option's name, not the wording of the reason.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--Headless"}, "unknown option '--Headless'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"-x"}, "unexpected argument '-x'"},
        {{"--trace"}, "option '--trace' needs a value (FILE)"},
        {{"--trace", "--headless"}, "option '--trace' needs a value"},
        {{"--data-dir="}, "option '--data-dir': the value is empty"},
        {{"--fullscreen=yes"}, "option '--fullscreen' takes no value"},
        {{"--seed", "abc"}, "option '--seed': 'abc' is not a whole number"},
        {{"--seed", "-1"}, "option '--seed': '-1'"},
        {{"--seed", "18446744073709551616"}, "option '--seed'"},
        {{"--seed", "12 "}, "option '--seed'"},
        {{"--quit-after", "-1"}, "option '--quit-after': '-1' is not a number of seconds >= 0"},
        {{"--quit-after", "nan"}, "option '--quit-after'"},
        {{"--quit-after", "inf"}, "option '--quit-after'"},
        {{"--quit-after", "1x"}, "option '--quit-after'"},
        {{"--step", "0"}, "option '--step': '0' is not a number of seconds > 0"},
        {{"--step", "2"}, "option '--step': '2' is more than one second a frame"},
        {{"--step", "1e-300"}, "option '--step': '1e-300' is less than a millisecond a frame"},
        {{"--games", "0"}, "option '--games': '0' is not a whole number >= 1"},
        {{"--games", "two"}, "option '--games'"},
        // The way out is named: one game played by the autoplayer.
        {{"--headless"},
         "headless run needs --autoplay, --replay or --quit-after "
         "(--headless --autoplay plays one game)"},
        {{"--headless", "--trace", "t.jsonl"}, "headless run needs --autoplay, --replay or"},
    };
    for (const BadCase& c : cases) {
        std::string line;
        for (auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        OptionsResult r = parseOptions(c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        // Searching backwards from position 0 can match only at the very start, so this means
        // "begins with".
        EXPECT_EQ(r.error.rfind("cupcake-kitchen: ", 0), 0u) << r.error;
        // Not even a newline at the end is allowed, so whoever prints the error has to end the
        // line.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
}

TEST(Options, UsageListsEveryOption) {
    // Each name is looked for together with its value's name, so the usage text must keep exactly
    // one space between the two.
    std::string usage = usageText();
    for (const char* name : {"--headless",
                             "--trace FILE",
                             "--replay FILE",
                             "--start-scene NAME",
                             "--data-dir DIR",
                             "--seed N",
                             "--quit-after SECONDS",
                             "--assets DIR",
                             "--fullscreen",
                             "--step SECONDS",
                             "--draw",
                             "--ad-config-url URL",
                             "--demo-ads",
                             "--autoplay",
                             "--games N",
                             "--no-parental-gate",
                             "--strict-recipe",
                             "--host-online",
                             "--version",
                             "--help"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

// An option that does nothing in the mode the others chose is named in one line of its own.
TEST(Options, OptionsWithoutEffectInTheirModeAreNamed) {
    // Each pair holds a command line and the beginnings of the lines it should give, in order; an
    // empty list means that nothing is reported. `--host-online` appears in both modes, because it
    // is named in a window but not in a headless run.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"--headless", "--quit-after", "1"}, {}},
        {{"--headless", "--quit-after", "1", "--present", "software"},
         {"--present does nothing headless"}},
        {{"--headless", "--quit-after", "1", "--fullscreen"},
         {"--fullscreen does nothing headless"}},
        {{"--host-online"}, {"--host-online does nothing in a window"}},
        {{"--headless", "--host-online", "--quit-after", "1"}, {}},
        {{"--draw"}, {"--draw does nothing in a window"}},
        {{"--headless", "--quit-after", "1", "--games", "2", "--shots-dir", "s"},
         {"--games does nothing without --autoplay",
          "--shots-dir does nothing without --autoplay"}},
        {{"--headless", "--autoplay", "--games", "2", "--shots-dir", "s"}, {}},
    };
    for (const auto& [args, expected] : cases) {
        OptionsResult parsed = parseOptions(args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        const std::vector<std::string> lines = optionsWithoutEffect(parsed.options);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(lines.size(), expected.size()) << args.back();
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
    }
}

} // namespace
} // namespace ck

namespace {

// The path is taken from the parent of the test directory. A file that cannot be opened gives an
// empty string and no error, so the callers notice it only by what they fail to find.
std::string sourceFile(const std::string& relative) {
    std::ifstream in(std::string(CK_TEST_DIR) + "/../" + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The README's table of the game's command line: every option of the table --help prints, in
// its order and with its value's name, and no other.
TEST(Options, TheReadmeTableIsTheOptionTable) {
    std::string readme = sourceFile("README.md");
    // Starting at this heading keeps tables from earlier in the README out of the rows.
    size_t start = readme.find("## Command line of the game");
    ASSERT_NE(start, std::string::npos);
    std::istringstream lines(readme.substr(start));
    std::vector<std::string> rows;
    // The captured part is the option with its value's name, if it has one: a row that begins with
    // | `--trace FILE` | gives "--trace FILE". The trailing .* is needed because regex_match has
    // to cover the whole line.
    std::regex row("^\\| `(--[a-z-]+(?: [A-Z]+)?)` \\|.*");
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        // The section's own heading is the first line read, and it also begins with "## "; it is
        // passed over because no row has been found yet. The next such heading after the table
        // ends the search.
        if (line.rfind("## ", 0) == 0 && !rows.empty()) break;
        if (std::regex_match(line, m, row)) rows.push_back(m[1]);
    }
    EXPECT_EQ(rows, ck::optionSynopses());
}

// The manual's OPTIONS: the same options in the same order, each with its value's name.
TEST(Options, TheManualIsTheOptionTable) {
    std::string manual = sourceFile("packaging/cupcake-kitchen.6.in");
    std::istringstream lines(manual);
    std::vector<std::string> entries;
    // .B \-\-draw   .BI \-\-trace " FILE"   .BR \-\-help ", " \-h
    std::regex entry("^\\.B[IR]? \\\\-\\\\-([a-z\\\\-]+)(?: \" ([A-Z]+)\")?.*");
    std::smatch m;
    // Holds whether the previous line was .TP, the macro after which the next line is the tag of
    // an entry. Options printed in bold within the running text are thereby left out.
    bool afterTP = false;
    for (std::string line; std::getline(lines, line);) {
        if (afterTP && std::regex_match(line, m, entry)) {
            // The manual writes each hyphen as \- and the pattern captures it that way:
            // `data\-dir` becomes "data-dir", and with the leading dashes and the value's name the
            // entry is "--data-dir DIR".
            std::string name = std::regex_replace(m[1].str(), std::regex("\\\\-"), "-");
            entries.push_back("--" + name + (m[2].matched ? " " + m[2].str() : ""));
        }
        // Set after the check, so that the flag speaks of the line before the one being matched.
        afterTP = line == ".TP";
    }
    // The comparison covers order as well as content, so a missing, extra or misplaced entry
    // fails.
    EXPECT_EQ(entries, ck::optionSynopses());
}
