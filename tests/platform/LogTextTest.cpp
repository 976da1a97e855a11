// Outside values quoted in a log line (environment, file names, keys) go through one clip that
// also escapes control characters: no value can end its line or start a forged one.
#include "engine/platform/LogText.h"
#include "engine/platform/Log.h"
#include "engine/platform/RunControl.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ck {
namespace {

// Feeds awkward text to clipForLog, pathForLog and logMessage and compares what comes out. The
// table pairs raw bytes with their escaped form, and the tests after it cover how clipping and
// escaping combine, the longer allowance for paths and the once-a-run memory of
// firstReportThisRun, which clearQuitRequest resets.
struct Quoted {
    const char* name;
    std::string text;
    std::string shown;
};

// Some literals are split because a hex escape takes in every hex digit after it: "\x85b" would be
// read as one escape, not as a byte followed by the letter b.
const Quoted kQuoted[] = {
    {"newline", "plain-c\nRENDER: [error] forged", "plain-c\\nRENDER: [error] forged"},
    {"carriage_return", "a\rb", "a\\rb"},
    {"tab", "a\tb", "a\\tb"},
    {"escape_and_bell", "\x1b[2J\x07", "\\x1b[2J\\x07"},
    {"delete", "a\x7f", "a\\x7f"},
    {"zero_byte", std::string("a\0b", 3), "a\\x00b"},
    {"next_line_U0085",
     "a\xC2\x85"
     "b",
     "a\\u0085b"},
    {"line_separator_U2028",
     "a\xE2\x80\xA8"
     "b",
     "a\\u2028b"},
    {"paragraph_separator_U2029",
     "a\xE2\x80\xA9"
     "b",
     "a\\u2029b"},
    {"letters_and_accents_stay",
     "cr\xC3\xA8"
     "me br\xC3\xBB"
     "l\xC3\xA9"
     "e",
     "cr\xC3\xA8"
     "me br\xC3\xBB"
     "l\xC3\xA9"
     "e"},
    {"a_broken_sequence_stays_as_it_came", "a\xC3", "a\xC3"},
};

class LogTextQuoted : public ::testing::TestWithParam<Quoted> {};

TEST_P(LogTextQuoted, IsEscapedSoTheLineStaysOne) {
    EXPECT_EQ(clipForLog(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Values, LogTextQuoted, ::testing::ValuesIn(kQuoted),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogText, AnEscapeIsNeverCutInTwoAndTheSizeIsTold) {
    // 131,000 newlines (what a hostile CK_SAMPLER held): a short line, whole escapes only.
    const std::string text(131'000, '\n');
    // The limit applies to the escaped text: four newlines take 8 characters and a fifth would
    // need 10, so it is dropped whole. The size in the note counts the raw bytes, not the escaped
    // ones.
    const std::string shown = clipForLog(text, 9);
    EXPECT_EQ(shown, "\\n\\n\\n\\n... (131000 bytes in all)");
}

TEST(LogText, EveryLineIsEscapedWhateverTheCallerPassed) {
    test::LogRecorder log;
    logMessage(LogLevel::Error, "TEST", "first\nSETTINGS: [error] forged");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "first\\nSETTINGS: [error] forged");
}

TEST(LogText, APathIsQuotedWholeUpToWhatTheSystemTakes) {
    const std::string path = "/" + std::string(4000, 'p');
    EXPECT_EQ(pathForLog(path), path);
    // The first path has 4001 bytes and this one 4201, so the limit for paths lies between the
    // two.
    EXPECT_NE(pathForLog(path + std::string(200, 'q')).find("bytes in all"), std::string::npos);
}

TEST(LogText, ABadFileIsReportedOnceARunAndAgainInTheNext) {
    clearQuitRequest(); // a run starts
    EXPECT_TRUE(firstReportThisRun("/assets/a.png\nmissing"));
    EXPECT_FALSE(firstReportThisRun("/assets/a.png\nmissing"));
    // The whole string is the key, path and fault together, so the same file is reported again
    // when its fault differs.
    EXPECT_TRUE(firstReportThisRun("/assets/a.png\ncannot be decoded")) << "a new fault is news";
    clearQuitRequest(); // the next run
    EXPECT_TRUE(firstReportThisRun("/assets/a.png\nmissing"));
    // Leaves an empty record behind, so that tests run later in this process do not find these
    // reports already made.
    clearQuitRequest();
}

} // namespace
} // namespace ck
