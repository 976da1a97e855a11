// UTF-8 to UTF-16 for the strings handed to the host.
#include "bridge/Utf16.h"

#include <gtest/gtest.h>

namespace {

// Feeds tables of named byte strings to ck::utf8ToUtf16 and compares the UTF-16 text and the
// number of replacements. Each Case becomes one run of the same test, and its name becomes the
// test's suffix, so it must be unique within its table and hold no spaces or punctuation.
// Well-formed input must report 0 replacements, ill-formed input one for each U+FFFD written.
struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    int replaced;
};

class Utf16 : public ::testing::TestWithParam<Case> {};

TEST_P(Utf16, Converts) {
    const Case& c = GetParam();
    // Starts at -1 so that a count left unwritten fails even where 0 is expected.
    int replaced = -1;
    EXPECT_EQ(ck::utf8ToUtf16(c.utf8, &replaced), c.utf16);
    EXPECT_EQ(replaced, c.replaced);
}

// A hex escape takes every hex digit after it, so "\xBC" and "che" are separate literals. The
// lengths of 3 keep the zero byte, which would otherwise end the string. U+1F370 must come out as
// the pair D83C DF70.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, Utf16,
    ::testing::Values(
        Case{"Empty", "", u"", 0}, Case{"Ascii", "Saved_Image.png", u"Saved_Image.png", 0},
        Case{"TwoBytes",
             "K\xC3\xBC"
             "che",
             u"K\u00FCche", 0},
        Case{"ThreeBytes", "\xE2\x82\xAC", u"\u20AC", 0},
        Case{"FourBytes", "\xF0\x9F\x8D\xB0", u"\U0001F370", 0},
        Case{"Path", "/data/Kuchen-\xC3\x9C-\xF0\x9F\x8D\xB0.png",
             u"/data/Kuchen-\u00DC-\U0001F370.png", 0},
        Case{"Edges",
             "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
             u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF", 0},
        Case{"LastBeforeSurrogates", "\xED\x9F\xBF", u"\uD7FF", 0},
        Case{"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each maximal start of a valid sequence, or each byte that can start none, is one U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, Utf16,
    ::testing::Values(Case{"LoneContinuation", "a\x80z", u"a\uFFFDz", 1},
                      Case{"InvalidLeads", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
                      Case{"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD", 2},
                      Case{"OverlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", 3},
                      Case{"Surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},
                      Case{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD",
                           4},
                      Case{"TruncatedAtTheEnd", "ab\xE2\x82", u"ab\uFFFD", 1},
                      Case{"TruncatedFourBytes",
                           "\xF0\x9F\x8D"
                           "a",
                           u"\uFFFDa", 1},
                      Case{"TruncatedThenValid", "\xE2\x82\xC3\xBC", u"\uFFFD\u00FC", 1},
                      Case{"LeadAtTheEnd", "x\xC3", u"x\uFFFD", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16Count, CountIsOptional) {
    EXPECT_EQ(ck::utf8ToUtf16("\xFF"), u"\uFFFD");
}

} // namespace
