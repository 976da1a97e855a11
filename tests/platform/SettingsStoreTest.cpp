/*
 * Tests a typed key-value store and its JSON file: set calls change the values in memory, flush()
 * writes them out and open() reads them back. Many tests write with one store and read with a
 * fresh one, so that only what reached the file can pass. Others damage the file or make writing
 * fail, then check the log and that the earlier content is still on disk. The static parse() and
 * serialize() are tested at the end without any file. The fixture empties the global Trace around
 * its tests, because set calls leave events there.
 */
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Trace.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ck {
namespace {

using test::LogRecorder;
using test::readFile;
using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;

// Returns full paths in directory order, which is unspecified, so callers check the count before
// they use an element.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // rfind() with position 0 can match only at the start, which makes this a prefix test that
        // does not search the rest of the name.
        if (name.rfind(prefix, 0) == 0) out.push_back(e.path().string());
    }
    return out;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Trace::instance().setCollecting(true);
        Trace::instance().clearEvents();
    }
    void TearDown() override {
        Trace::instance().setCollecting(false);
        Trace::instance().clearEvents();
    }
    // Keeps only the events of kind "setting", so that other traced events cannot shift the
    // indexes a test relies on.
    std::vector<nlohmann::json> settingEvents() {
        std::vector<nlohmann::json> out;
        for (auto& e : Trace::instance().events())
            if (e["ev"] == "setting") out.push_back(e);
        return out;
    }

    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string path = dir.file("settings.json");
};

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreWithDefaultsForEveryType) {
    LogRecorder log;
    SettingsStore store;
    store.open(path);
    EXPECT_EQ(store.path(), path);
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.has("anything"));
    EXPECT_EQ(store.getBool("anything"), false);
    EXPECT_EQ(store.getInt("anything"), 0);
    EXPECT_EQ(store.getFloat("anything"), 0.0f);
    EXPECT_EQ(store.getString("anything"), "");
    // A missing file is normal on a first start, so it gets one debug line with the path and no
    // error.
    EXPECT_EQ(log.count(LogLevel::Debug, "SETTINGS", path), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS"), 0);
    EXPECT_FALSE(fs::exists(path)) << "opening must not create the file";
}

TEST_F(SettingsStoreTest, TypeMismatchReadsTheDefaultExceptBetweenIntAndFloat) {
    LogRecorder log;
    SettingsStore store;
    store.setBool("b", true);
    store.setInt("i", 7);
    store.setFloat("f", 2.75f);
    store.setFloat("neg", -2.75f);
    store.setString("s", "text");

    // A bool is not taken as a number: true reads as 0 here, not as 1.
    EXPECT_EQ(store.getInt("b"), 0);
    EXPECT_EQ(store.getFloat("b"), 0.0f);
    EXPECT_EQ(store.getString("b"), "");
    EXPECT_EQ(store.getBool("i"), false);
    EXPECT_EQ(store.getString("i"), "");
    EXPECT_EQ(store.getFloat("i"), 7.0f);
    // Floats are cut toward zero: 2.75 gives 2 and -2.75 gives -2. Rounding would give 3 and -3,
    // and rounding down would give -3 for the second.
    EXPECT_EQ(store.getInt("f"), 2);
    EXPECT_EQ(store.getInt("neg"), -2);
    EXPECT_EQ(store.getBool("f"), false);
    EXPECT_EQ(store.getBool("s"), false);
    EXPECT_EQ(store.getInt("s"), 0);
    EXPECT_EQ(store.getFloat("s"), 0.0f);

    // Casting a float outside the int range, or NaN, to int is undefined behaviour. The store has
    // to handle both first: 1e20 is held at the largest int and NaN becomes 0.
    store.setFloat("huge", 1e20f);
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.getInt("huge"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.getInt("nan"), 0);
    EXPECT_TRUE(log.lines().empty()) << "a type mismatch logs nothing";
}

TEST_F(SettingsStoreTest, SetReplacesTheTypeOfAKey) {
    SettingsStore store;
    store.setInt("k", 3);
    store.setString("k", "now a string");
    EXPECT_EQ(store.getInt("k"), 0);
    EXPECT_EQ(store.getString("k"), "now a string");
}

TEST_F(SettingsStoreTest, EverySetWritesASettingTraceEventWithATypedValue) {
    SettingsStore store;
    store.setBool("isMusicOn", true);
    store.setInt("Total_Chips", 200);
    store.setFloat("AdScaleRatio", 0.3f);
    store.setString("name", "abc");
    auto events = settingEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["key"], "isMusicOn");
    EXPECT_TRUE(events[0]["value"].is_boolean());
    EXPECT_EQ(events[0]["value"], true);
    EXPECT_EQ(events[1]["key"], "Total_Chips");
    EXPECT_TRUE(events[1]["value"].is_number_integer());
    EXPECT_EQ(events[1]["value"], 200);
    EXPECT_EQ(events[2]["key"], "AdScaleRatio");
    EXPECT_TRUE(events[2]["value"].is_number_float());
    // 0.3f widened directly to double is about 0.30000001192, which is not equal to 0.3. The check
    // passes only if the value goes through the shortest decimal text that reads back as the same
    // float.
    EXPECT_EQ(events[2]["value"].get<double>(), 0.3) << "floats are traced by their shortest form";
    EXPECT_EQ(events[3]["key"], "name");
    EXPECT_EQ(events[3]["value"], "abc");
}

struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique and made of characters that GoogleTest
    // allows there, such as letters and digits.
    const char* name;
    SettingsStore::Value value;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsRoundTrip : public SettingsStoreTest,
                          public ::testing::WithParamInterface<RoundTripCase> {};

// Compares more strictly than == for floats, where 0.0 equals -0.0, and more loosely for NaN,
// which == never finds equal to itself.
bool sameValue(const SettingsStore::Value& a, const SettingsStore::Value& b) {
    // Different types are never the same value, so int 1 and float 1.0 differ. This also keeps the
    // std::get below from throwing.
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        // Any NaN matches any other. The sign and payload bits are not compared.
        if (std::isnan(*fa)) return std::isnan(fb);
        return std::memcmp(fa, &fb, sizeof fb) == 0; // bit for bit, so -0.0 stays -0.0
    }
    return a == b;
}

// Runs once for each entry of the case table. The writing store is destroyed before the file is
// read, so the value can come only from disk.
TEST_P(SettingsRoundTrip, ValueSurvivesFlushAndOpen) {
    const auto& c = GetParam();
    {
        SettingsStore store;
        store.open(path);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The branches must be constexpr because the lambda is compiled once for each
                // type. With a plain if, a string would also have to compile as an argument of
                // setBool().
                if constexpr (std::is_same_v<T, bool>)
                    store.setBool("key", v);
                else if constexpr (std::is_same_v<T, int>)
                    store.setInt("key", v);
                else if constexpr (std::is_same_v<T, float>)
                    store.setFloat("key", v);
                else
                    store.setString("key", v);
            },
            c.value);
        // A second key shows that the tested value, such as one with quotes or newlines, does not
        // spoil the entry next to it.
        store.setInt("other", 1);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_TRUE(test::leftoverTempFiles(dir.path()).empty());
    LogRecorder log;
    SettingsStore reopened;
    reopened.open(path);
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS"), 0);
    ASSERT_EQ(reopened.values().size(), 2u) << readFile(path);
    EXPECT_TRUE(sameValue(reopened.values().at("key"), c.value)) << readFile(path);
    EXPECT_EQ(reopened.getInt("other"), 1);

    // The file is the documented format.
    auto doc = nlohmann::json::parse(readFile(path));
    // Indexed by the variant's index, so the names must stay in the order of the alternatives in
    // SettingsStore::Value. An int has index 1 and must be written as "int".
    const char* types[] = {"bool", "int", "float", "string"};
    EXPECT_EQ(doc["key"]["type"], types[c.value.index()]);
    EXPECT_TRUE(doc["key"].contains("value"));
}

// Edge values of each type. 16777217 is 2^24 + 1, which a float cannot hold, so that case really
// stores 16777216. NaN and the infinities have no JSON number form and need another spelling in
// the file. The strings are wrapped in std::string because a bare literal could select the bool
// alternative under older variant rules, and the one with a NUL needs its length given, or it
// would end after "a".
const RoundTripCase kRoundTripCases[] = {
    {"BoolTrue", true},
    {"BoolFalse", false},
    {"IntZero", 0},
    {"IntNegative", -42},
    {"IntMax", std::numeric_limits<int>::max()},
    {"IntMin", std::numeric_limits<int>::min()},
    {"FloatSimple", 0.3f},
    {"FloatOne", 1.0f},
    {"FloatNegativeZero", -0.0f},
    {"FloatTiny", 1.17549435e-38f},
    {"FloatDenormal", 1e-45f},
    {"FloatMax", std::numeric_limits<float>::max()},
    {"FloatOdd", 16777217.0f},
    {"FloatNaN", std::numeric_limits<float>::quiet_NaN()},
    {"FloatInfinity", std::numeric_limits<float>::infinity()},
    {"FloatMinusInfinity", -std::numeric_limits<float>::infinity()},
    {"StringEmpty", std::string()},
    {"StringAscii", std::string("hello")},
    {"StringEscapes", std::string("quote \" backslash \\ newline \n tab \t")},
    {"StringUnicode", std::string("g\xC3\xA2teau \xF0\x9F\xA7\x81")},
    {"StringWithNul", std::string("a\0b", 3)},
};

// The second lambda argument's result replaces GoogleTest's default numbering, so a failing case
// can be picked by its name.
INSTANTIATE_TEST_SUITE_P(EveryType, SettingsRoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, RoundTripOfManyKeysTogether) {
    SettingsStore store;
    store.open(path);
    store.setBool("isGameLaunchFirstTime", true);
    store.setBool("isMusicOn", false);
    store.setInt("isReviewCancle", 2);
    store.setFloat("AdScaleRatio", 1.0f);
    store.setString("ad_order", "admob,applovin");
    ASSERT_TRUE(store.flush());
    // The second flush has to replace the first one's file. Reading 2 afterwards would mean that
    // the old content stayed.
    store.setInt("isReviewCancle", 0);
    ASSERT_TRUE(store.flush());

    SettingsStore reopened;
    reopened.open(path);
    EXPECT_EQ(reopened.values(), store.values());
    EXPECT_EQ(reopened.getInt("isReviewCancle"), 0);
}

TEST_F(SettingsStoreTest, GarbageFileIsKeptAsideLoggedAndTheStoreStartsEmpty) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded NUL, which a plain C string would lose. The
    // text is cut off and also holds a byte that is not valid UTF-8.
    const std::string garbage = "{\"isMusicOn\": {\"type\": \"bool\", \"val\xff\0ue"s;
    writeFile(path, garbage);
    LogRecorder log;
    SettingsStore store;
    store.open(path);
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.getBool("isMusicOn"));
    EXPECT_FALSE(fs::exists(path));
    auto aside = filesStartingWith(dir.path(), "settings.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), garbage) << "the bad file is kept as it was";
    // The kept file's path begins with the original path, so this count and the next one must both
    // be met by the same log line.
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", path), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", aside[0]), 1)
        << "the line names where it went";

    // The store works normally afterwards and leaves the kept file alone.
    store.setInt("counter", 5);
    ASSERT_TRUE(store.flush());
    SettingsStore reopened;
    reopened.open(path);
    EXPECT_EQ(reopened.getInt("counter"), 5);
    EXPECT_EQ(readFile(aside[0]), garbage);
}

TEST_F(SettingsStoreTest, TwoCorruptFilesInTheSameSecondAreBothKept) {
    // Both rounds usually fall within one second, so a name made only from the time would clash
    // and the second file would replace the first, leaving one.
    for (int i = 0; i < 2; ++i) {
        writeFile(path, "not json " + std::to_string(i));
        SettingsStore store;
        store.open(path);
    }
    EXPECT_EQ(filesStartingWith(dir.path(), "settings.json.corrupt-").size(), 2u);
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideToo) {
    // Being a directory also tests that it is moved out of the way: otherwise the flush at the end
    // could not put a file at this path.
    fs::create_directory(path); // reading a directory fails with EISDIR
    LogRecorder log;
    SettingsStore store;
    store.open(path);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", path), 1);
    EXPECT_EQ(filesStartingWith(dir.path(), "settings.json.corrupt-").size(), 1u);
    store.setBool("ok", true);
    EXPECT_TRUE(store.flush());
}

TEST_F(SettingsStoreTest, FlushFailureKeepsTheOldFile) {
    SettingsStore store;
    store.open(path);
    store.setInt("counter", 1);
    ASSERT_TRUE(store.flush());
    const std::string before = readFile(path);

    // The disk is full (this works even for root, whom permissions do not stop).
    LogRecorder log;
    store.setInt("counter", 2);
    {
        // Writes fail with ENOSPC only inside this block, so the reads and the reopening below
        // work normally.
        test::FailingWrites full("write", ENOSPC);
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", path), 1);
    EXPECT_EQ(readFile(path), before);

    SettingsStore reopened;
    reopened.open(path);
    EXPECT_EQ(reopened.getInt("counter"), 1);
}

TEST_F(SettingsStoreTest, FlushIntoAnUnwritableFolderFailsAndKeepsTheOldFile) {
    {
        SettingsStore store;
        store.open(path);
        store.setInt("counter", 1);
        ASSERT_TRUE(store.flush());
    }
    const std::string before = readFile(path);
    const bool root = ::geteuid() == 0;
    // Root ignores permissions: the child gives up root (to "nobody") instead.
    fs::permissions(dir.path(), root ? fs::perms(0755) : fs::perms(0555));
    ::fflush(nullptr);
    // Giving up root cannot be undone, so it happens in a child process, which reports its result
    // through the exit code.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit() on every path. Returning would run the fixture's cleanup
    // and the remaining tests a second time.
    if (pid == 0) {
        // The group has to change first, because after setuid() the process no longer has the
        // right to change it.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        SettingsStore store;
        store.open(path);
        if (store.getInt("counter") != 1) ::_exit(11);
        store.setInt("counter", 2);
        ::_exit(store.flush() ? 12 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Made writable again before the checks below, since a failing ASSERT returns at once and the
    // folder could then not be emptied.
    fs::permissions(dir.path(), fs::perms(0700));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: cannot drop root, 11: cannot read, 12: flush worked";
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(test::leftoverTempFiles(dir.path()).empty());
}

TEST_F(SettingsStoreTest, FlushBeforeOpenFailsWithALogLine) {
    LogRecorder log;
    SettingsStore store;
    // Setting works in memory without a path. Only flush() needs one.
    store.setInt("x", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS"), 1);
}

TEST_F(SettingsStoreTest, InstanceIsOneStore) {
    EXPECT_EQ(&SettingsStore::instance(), &SettingsStore::instance());
}

// --- parse / serialize (the functions a fuzzer drives) ---

TEST(SettingsStoreParse, RejectsMalformedContentAndLeavesTheOutputAlone) {
    // The list goes from wrong document shapes to entries with missing fields, wrong types and
    // values out of range. 2147483648 and -2147483649 are each one step outside int, and
    // 18446744073709551615 is 2^64 - 1, which would turn into -1 if it were simply cast to a
    // signed type. 1e39 is above the largest float, about 3.4e38.
    const char* bad[] = {
        "",
        "   ",
        "null",
        "[]",
        "42",
        "\"text\"",
        "{",
        "{\"a\": 1}",
        "{\"a\": {}}",
        "{\"a\": {\"type\": \"bool\"}}",
        "{\"a\": {\"value\": true}}",
        "{\"a\": {\"type\": 3, \"value\": true}}",
        "{\"a\": {\"type\": \"bool\", \"value\": 1}}",
        "{\"a\": {\"type\": \"int\", \"value\": 1.5}}",
        "{\"a\": {\"type\": \"int\", \"value\": true}}",
        "{\"a\": {\"type\": \"int\", \"value\": 2147483648}}",
        "{\"a\": {\"type\": \"int\", \"value\": -2147483649}}",
        "{\"a\": {\"type\": \"int\", \"value\": 18446744073709551615}}",
        "{\"a\": {\"type\": \"float\", \"value\": \"1.5\"}}",
        "{\"a\": {\"type\": \"float\", \"value\": 1e39}}",
        "{\"a\": {\"type\": \"float\", \"value\": null}}",
        "{\"a\": {\"type\": \"string\", \"value\": 5}}",
        "{\"a\": {\"type\": \"double\", \"value\": 5}}",
        "{\"a\": {\"type\": \"string\", \"value\": \"\xff\"}}",
        "{\"a\": {\"type\": \"bool\", \"value\": true}} trailing",
    };
    for (const char* text : bad) {
        // Starts with one entry, so a size of 1 afterwards shows that a failed parse neither
        // cleared the map nor added the key "a" to it.
        std::map<std::string, SettingsStore::Value> out{{"kept", 1}};
        std::string why;
        EXPECT_FALSE(SettingsStore::parse(text, out, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        EXPECT_EQ(out.size(), 1u) << text;
        // The reason is optional, so the call must also work without a string to put it in.
        EXPECT_FALSE(SettingsStore::parse(text, out)) << text;
    }
}

TEST(SettingsStoreParse, AcceptsTheFormatAndReplacesTheOutput) {
    std::map<std::string, SettingsStore::Value> out{{"old", 1}};
    ASSERT_TRUE(SettingsStore::parse(R"({
        "b": {"type": "bool", "value": true},
        "i": {"type": "int", "value": -3},
        "f": {"type": "float", "value": 2},
        "g": {"type": "float", "value": "-inf"},
        "s": {"type": "string", "value": "x", "comment": "extra fields are ignored"}
    })",
                                     out));
    // Five and not six: "old" is gone, because a successful parse replaces the map instead of
    // adding to it.
    EXPECT_EQ(out.size(), 5u);
    EXPECT_EQ(out.at("b"), SettingsStore::Value(true));
    EXPECT_EQ(out.at("i"), SettingsStore::Value(-3));
    // The "type" field decides, so the JSON integer 2 is accepted as a float. The reverse, 1.5 for
    // an int, is rejected above.
    EXPECT_EQ(out.at("f"), SettingsStore::Value(2.0f));
    EXPECT_EQ(out.at("g"), SettingsStore::Value(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(out.at("s"), SettingsStore::Value(std::string("x")));
    // An empty object is a valid store and empties the map, while empty text is an error.
    EXPECT_TRUE(SettingsStore::parse("{}", out));
    EXPECT_TRUE(out.empty());
}

TEST(SettingsStoreParse, SerializeOfNonUtf8TextStillParses) {
    // Both texts are invalid UTF-8: 0xff can never occur in it, and 0xc3 lacks its second byte.
    // parse() rejects such bytes, so serialize() has to write something valid in their place. Only
    // the number of entries is checked, as the original bytes need not survive.
    std::map<std::string, SettingsStore::Value> values{{"k\xff", std::string("v\xc3")}};
    std::map<std::string, SettingsStore::Value> out;
    EXPECT_TRUE(SettingsStore::parse(SettingsStore::serialize(values), out));
    EXPECT_EQ(out.size(), 1u);
}

} // namespace
} // namespace ck
