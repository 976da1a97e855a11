// The locale-blind number reader behind particle files, settings and the command line.
#include "engine/platform/DecimalNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

namespace {

struct Case {
    const char* text;
    bool valid;
    double value;
};

// The expected values are the nearest doubles to the texts, as the compiler reads them.
const Case kCases[] = {
    {"0", true, 0.0},
    {"-0", true, -0.0},
    {"1", true, 1.0},
    {"-1", true, -1.0},
    {"0.25", true, 0.25},
    {"-0.25", true, -0.25},
    {".5", true, 0.5},
    {"5.", true, 5.0},
    {"0.1", true, 0.1},
    {"0.3", true, 0.3},
    {"3.14159265358979323846", true, 3.14159265358979323846},
    {"1e-3", true, 1e-3},
    {"1E3", true, 1e3},
    {"2.5e+2", true, 250.0},
    {"-1.5e-20", true, -1.5e-20},
    {"0000.0001", true, 0.0001},
    {"123456789012345678901234567890", true, 123456789012345678901234567890.0},
    // Halfway between two doubles: ties go to the even one.
    {"9007199254740993", true, 9007199254740992.0},
    {"1.7976931348623157e308", true, 1.7976931348623157e308},
    {"2.2250738585072014e-308", true, 2.2250738585072014e-308},
    {"0e-999", true, 0.0},
    {"0.000", true, 0.0},
    // Refused: not a plain decimal, or not finite, or lost to range.
    {"", false, 0},
    {"-", false, 0},
    {".", false, 0},
    {"-.", false, 0},
    {"+1", false, 0},
    {"--1", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"1,5", false, 0},
    {"1.5.2", false, 0},
    {"1e", false, 0},
    {"1e+", false, 0},
    {"e5", false, 0},
    {"1x", false, 0},
    {"0x10", false, 0},
    {"inf", false, 0},
    {"-infinity", false, 0},
    {"nan", false, 0},
    {"1e400", false, 0},
    {"-1e400", false, 0},
    {"1e-400", false, 0},
};

void expectTable(const std::string& where) {
    for (const Case& c : kCases) {
        std::string_view text(c.text);
        double out = 42.0;
        bool ok = ck::parseDecimalNumber(text, out);
        EXPECT_EQ(ok, c.valid) << where << ": '" << c.text << "'";
        if (!c.valid) {
            EXPECT_EQ(out, 42.0) << where << ": a refused text leaves the value alone: '" << c.text
                                 << "'";
            continue;
        }
        if (ok) {
            EXPECT_EQ(out, c.value) << where << ": '" << c.text << "'";
            EXPECT_EQ(std::signbit(out), std::signbit(c.value)) << where << ": '" << c.text << "'";
        }
    }
}

TEST(DecimalNumber, ReadsPlainDecimalsAndRefusesTheRest) {
    expectTable("C locale");
    // The whole text is the number, even past a NUL byte.
    double out = 0;
    EXPECT_FALSE(ck::parseDecimalNumber(std::string_view("12\0"
                                                         "3",
                                                         4),
                                        out));
}

TEST(DecimalNumber, ReadsThePointWhateverTheLocaleSays) {
    // A German locale writes 0,5: neither the C locale nor the C++ global one may change what
    // a file's "0.5" means.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
    const char* found = nullptr;
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    if (!found) GTEST_SKIP() << "no de_DE locale on this machine (locale -a)";
    std::locale previous = std::locale::global(std::locale(found));
    expectTable(found);
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

} // namespace
