/*
 * Checks how replay text becomes commands, using parseReplay on strings and loadReplayFile for a
 * path that cannot be read. Tables of good and bad lines pin the arguments, defaults and limits of
 * the commands along with the exact wording of errors. The rule shared by the failing cases is all
 * or nothing: one bad line gives an error naming source and line, and the commands list comes back
 * empty. A run of random text then checks that the same rule holds for input nobody would write by
 * hand.
 */
#include "desktop/Replay.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace ck {
namespace {

using Kind = ReplayCommand::Kind;

// One script line and the check for the single command it must give. The check looks only at the
// fields that matter for its row.
struct GoodLine {
    std::string text;
    std::function<void(const ReplayCommand&)> check;
};

TEST(ReplayParser, EveryCommandReadsItsArguments) {
    const std::vector<GoodLine> cases = {
        {"down 10 20.5",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Down);
             EXPECT_FLOAT_EQ(c.x, 10);
             EXPECT_FLOAT_EQ(c.y, 20.5f);
         }},
        {"move -3 1e2",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Move);
             EXPECT_FLOAT_EQ(c.x, -3);
             EXPECT_FLOAT_EQ(c.y, 100);
         }},
        {"up 1136 640",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Up);
             EXPECT_FLOAT_EQ(c.x, 1136);
             EXPECT_FLOAT_EQ(c.y, 640);
             // The finger was left out, so it falls back to 0.
             EXPECT_EQ(c.finger, 0);
         }},
        {"move 5 6 999",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Move);
             EXPECT_FLOAT_EQ(c.y, 6);
             // 999 is the highest finger number allowed; the bad lines below try 1000.
             EXPECT_EQ(c.finger, 999);
         }},
        {"key back", [](const ReplayCommand& c) { EXPECT_EQ(c.kind, Kind::KeyBack); }},
        {"snapshot after eggs",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Snapshot);
             EXPECT_EQ(c.text, "after eggs");
         }},
        {"screenshot out dir/shot#1.png   # the frame",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Screenshot);
             // A # starts a comment only at the start of a line or after white space, so the one
             // inside the file name stays. The spaces between the name and the comment are
             // dropped.
             EXPECT_EQ(c.text, "out dir/shot#1.png");
         }},
        {"wait 0",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Wait);
             EXPECT_DOUBLE_EQ(c.seconds, 0);
         }},
        {"wait 1.25", [](const ReplayCommand& c) { EXPECT_DOUBLE_EQ(c.seconds, 1.25); }},
        {"until-scene level_3",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::UntilScene);
             EXPECT_EQ(c.text, "level_3");
             // Without a timeout the command waits up to 30 seconds.
             EXPECT_DOUBLE_EQ(c.seconds, 30);
         }},
        {"until-scene Main_Screen 5",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.text, "Main_Screen");
             EXPECT_DOUBLE_EQ(c.seconds, 5);
         }},
        {"drag 1 2 3 4",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.kind, Kind::Drag);
             EXPECT_FLOAT_EQ(c.x, 1);
             EXPECT_FLOAT_EQ(c.y, 2);
             EXPECT_FLOAT_EQ(c.x2, 3);
             EXPECT_FLOAT_EQ(c.y2, 4);
             // Steps and seconds are optional from the right: both missing gives 10 and 0.3, and
             // with only the steps given the seconds keep their default.
             EXPECT_EQ(c.steps, 10);
             EXPECT_DOUBLE_EQ(c.seconds, 0.3);
         }},
        {"drag 1 2 3 4 25",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.steps, 25);
             EXPECT_DOUBLE_EQ(c.seconds, 0.3);
         }},
        {"drag 1 2 3 4 1 0",
         [](const ReplayCommand& c) {
             EXPECT_EQ(c.steps, 1);
             // Zero seconds is allowed for a drag, and so is a single step, while zero steps is
             // refused below.
             EXPECT_DOUBLE_EQ(c.seconds, 0);
         }},
        {"quit", [](const ReplayCommand& c) { EXPECT_EQ(c.kind, Kind::Quit); }},
        {"\t  down\t5   6  \r",
         [](const ReplayCommand& c) {
             // Tabs, repeated spaces and a trailing carriage return all count as white space, so
             // scripts with Windows line ends parse as well.
             EXPECT_EQ(c.kind, Kind::Down);
             EXPECT_FLOAT_EQ(c.y, 6);
         }},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        // The text has no newline at its end, so each row also shows that the last line need not
        // have one. The second argument is only a name for error messages; no such file is opened.
        ReplayParseResult r = parseReplay(c.text, "r.txt");
        ASSERT_TRUE(r.ok()) << r.error;
        // ASSERT protects the indexing in the lines that follow.
        ASSERT_EQ(r.commands.size(), 1u);
        EXPECT_EQ(r.commands[0].line, 1);
        c.check(r.commands[0]);
    }
}

TEST(ReplayParser, CommentsAndBlankLinesAreSkippedAndLinesCounted) {
    ReplayParseResult r = parseReplay("# a tour\r\n\r\n   \n  # indented comment\n"
                                      "down 1 2 # touch\nwait 0.5\n\nup 1 2\n",
                                      "tour.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0].kind, Kind::Down);
    EXPECT_EQ(r.commands[0].line, 5);
    EXPECT_EQ(r.commands[1].kind, Kind::Wait);
    EXPECT_EQ(r.commands[1].line, 6);
    EXPECT_EQ(r.commands[2].kind, Kind::Up);
    EXPECT_EQ(r.commands[2].line, 8);

    // A script with nothing to do is valid and gives an empty list, not an error.
    EXPECT_TRUE(parseReplay("", "empty.txt").ok());
    EXPECT_TRUE(parseReplay("\n\n# nothing\n", "empty.txt").commands.empty());
}

struct BadLine {
    std::string text;    // put on line 3, after a comment and a good line
    std::string message; // the whole error after "r.txt:3: "
};

TEST(ReplayParser, BadLinesNameFileLineAndProblem) {
    // The messages are compared in full, so changing a word in the parser means changing it here.
    // Some rows aim at number reading: 1e999 is too large for a floating point number and counts
    // as no number, just like nan. The last row holds a control byte, which the message must show
    // as a question mark so that the error stays printable.
    const std::vector<BadLine> cases = {
        {"jump", "unknown command 'jump'"},
        {"DOWN 1 2", "unknown command 'DOWN'"},
        {"down 1", "'down' takes 2 or 3 arguments (X Y [FINGER]), got 1 argument"},
        {"up 1 2 3 4", "'up' takes 2 or 3 arguments (X Y [FINGER]), got 4 arguments"},
        {"down 1 2 -1", "FINGER '-1' is not a whole number from 0 to 999"},
        {"move 1 2 1000", "FINGER '1000' is not a whole number from 0 to 999"},
        {"up 1 2 1.5", "FINGER '1.5' is not a whole number from 0 to 999"},
        {"down a 2", "X 'a' is not a number"},
        {"move 1 nan", "Y 'nan' is not a number"},
        {"move 1 1e999", "Y '1e999' is not a number"},
        {"key", "'key' takes 1 argument (back), got 0 arguments"},
        {"key home", "unknown key 'home' (only 'back')"},
        {"snapshot", "'snapshot' needs a LABEL"},
        {"screenshot   # no file", "'screenshot' needs a FILE"},
        {"wait", "'wait' takes 1 argument (SECONDS), got 0 arguments"},
        {"wait -1", "SECONDS '-1' is not a number of seconds >= 0"},
        {"wait 1s", "SECONDS '1s' is not a number of seconds >= 0"},
        {"until-scene", "'until-scene' takes 1 or 2 arguments (NAME [TIMEOUT]), got 0 arguments"},
        {"until-scene level_1 0", "TIMEOUT '0' is not a number of seconds > 0"},
        {"until-scene level_1 5 6",
         "'until-scene' takes 1 or 2 arguments (NAME [TIMEOUT]), got 3 arguments"},
        {"drag 1 2 3",
         "'drag' takes 4 to 6 arguments (X1 Y1 X2 Y2 [STEPS] [SECONDS]), got 3 arguments"},
        {"drag 1 2 3 x", "Y2 'x' is not a number"},
        {"drag 1 2 3 4 0", "STEPS '0' is not a whole number from 1 to 10000"},
        {"drag 1 2 3 4 10001", "STEPS '10001' is not a whole number from 1 to 10000"},
        {"drag 1 2 3 4 2.5", "STEPS '2.5' is not a whole number from 1 to 10000"},
        {"drag 1 2 3 4 5 -1", "SECONDS '-1' is not a number of seconds >= 0"},
        {"quit now", "'quit' takes no arguments, got 1 argument"},
        {std::string("do\x01wn 1 2"), "unknown command 'do?wn'"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.text);
        ReplayParseResult r = parseReplay("# header\nwait 1\n" + c.text + "\nquit\n", "r.txt");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, "r.txt:3: " + c.message);
        EXPECT_TRUE(r.commands.empty());
    }
}

TEST(ReplayParser, ArbitraryBytesGiveCommandsOrOneError) {
    // What a fuzzer would feed: nothing may throw or crash, and an error names a line.
    std::mt19937 gen(7);
    // Built mostly from letters of the command names, digits and separators, so that random text
    // sometimes gets beyond the first word. A control byte and a byte outside ASCII close the set.
    const std::string alphabet = "downmveupkeybacksnapshotwaitl-cdrgq0123456789.e- \t\n#\r\x01\xff";
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        // Lengths run from 0 to 59, so empty text is among the inputs. The generator has a fixed
        // seed, which makes a failure repeatable.
        int len = int(gen() % 60);
        for (int j = 0; j < len; ++j)
            text += alphabet[gen() % alphabet.size()];
        ReplayParseResult r = parseReplay(text, "f");
        if (!r.ok()) {
            // The error must start with the source name given to the parser, here "f".
            EXPECT_EQ(r.error.rfind("f:", 0), 0u) << r.error;
            EXPECT_TRUE(r.commands.empty());
        }
    }
    // The explicit length of 11 keeps the zero byte and what follows it. Without it the string
    // would end after "down 1 2", which is a valid line, and the test would check nothing.
    std::string withNul("down 1 2\0 3", 11);
    EXPECT_FALSE(parseReplay(withNul, "n").ok());
}

TEST(ReplayParser, AnUnreadableFileIsAnErrorNamingIt) {
    ReplayParseResult r = loadReplayFile("/nonexistent/replay.txt");
    EXPECT_FALSE(r.ok());
    // There is no line to point at when the file cannot be read, so the path is what the message
    // must carry.
    EXPECT_NE(r.error.find("cannot read replay '/nonexistent/replay.txt'"), std::string::npos)
        << r.error;
}

} // namespace
} // namespace ck
