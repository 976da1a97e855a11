// What lies at the settings file's name is not the game's to choose: a curious user, a broken
// disk or another program may have put anything there. Whatever it is, the launch neither
// blocks, nor aborts, nor takes more memory than the cap: the thing is moved aside with one
// short log line and the store starts from the defaults, written as a new regular file.
#include "engine/platform/AtomicFile.h"
#include "engine/platform/LogText.h"
#include "engine/platform/SettingsStore.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {

using test::LogRecorder;
using test::TempDir;
namespace fs = std::filesystem;

// Opens a SettingsStore on awkward contents and checks what it logs, keeps and writes back. Each
// table row pairs a maker, which plants something at the settings path, with the reason expected
// in the log, and the parameterised test takes each row through the same open, set and flush
// sequence. Later tests use content that gets past the file type check, such as a link to a
// regular file or a store close to the size cap. The last two cover the clipping that keeps log
// lines short.
struct HostileFile {
    const char* name;
    std::function<void(const std::string& path, const TempDir& dir)> make;
    const char* why; // what the log line says
};

// A run of 'x' is not JSON at any length, so a file within the cap gets past the size check and
// must fail in the parser instead.
void junk(const std::string& path, size_t bytes) {
    test::writeFile(path, std::string(bytes, 'x'));
}

const HostileFile kHostileFiles[] = {
    {"link_to_dev_zero", [](auto& p, auto&) { fs::create_symlink("/dev/zero", p); },
     "not a regular file"},
    {"fifo", [](auto& p, auto&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
    {"link_to_fifo",
     [](auto& p, auto& d) {
         // The pipe sits in the same folder under another name, so the later count of files set
         // aside does not pick it up.
         ASSERT_EQ(::mkfifo(d.file("pipe").c_str(), 0644), 0);
         fs::create_symlink(d.file("pipe"), p);
     },
     "not a regular file"},
    {"folder", [](auto& p, auto&) { fs::create_directory(p); }, "not a regular file"},
    {"sparse_8_GB", [](auto& p, auto&) { junk(p, 1), fs::resize_file(p, uint64_t(8) << 30); },
     "8589934592 bytes, more than the 1048576 allowed"},
    {"one_byte_over_the_cap", [](auto& p, auto&) { junk(p, SettingsStore::kMaxFileBytes + 1); },
     "1048577 bytes, more than the 1048576 allowed"},
    {"junk_under_the_cap", [](auto& p, auto&) { junk(p, SettingsStore::kMaxFileBytes); },
     "syntax error"},
    {"link_loop", [](auto& p, auto&) { fs::create_symlink(p, p); }, "Too many levels"},
};

class HostileSettingsFile : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileSettingsFile, IsMovedAsideWithOneShortLineAndDefaultsAreWritten) {
    TempDir dir;
    const std::string path = dir.file("settings.json");
    GetParam().make(path, dir);

    LogRecorder log;
    SettingsStore store;
    store.open(path);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", path), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", GetParam().why), 1)
        << "the line says why: " << GetParam().why;
    for (const auto& line : log.lines())
        EXPECT_LT(line.text.size(), 700u) << "quoted input is clipped";

    // The thing itself is kept aside for a person to look at; the name is free.
    struct stat st;
    // lstat looks at the name itself and does not follow a link. With stat, the looping link would
    // give an error even if it were still in place, and the check would pass for the wrong reason.
    EXPECT_NE(::lstat(path.c_str(), &st), 0);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);

    store.setBool("isMusicOn", true);
    ASSERT_TRUE(store.flush());
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A second store has to read the value from disk; asking the first one would only show what it
    // holds in memory.
    SettingsStore reopened;
    reopened.open(path);
    EXPECT_TRUE(reopened.getBool("isMusicOn"));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettingsFile, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileSettingsFileText, AHugeKeyIsQuotedClippedWithItsSize) {
    TempDir dir;
    const std::string path = dir.file("settings.json");
    // At 500,000 bytes the key fits under the 1,048,576 byte cap, so the file is parsed and the
    // complaint is about its entry, whose value is a bare 5 and not an object with a type and a
    // value.
    const std::string key(500'000, 'k');
    test::writeFile(path, "{\"" + key + "\": 5}");
    LogRecorder log;
    SettingsStore store;
    store.open(path);
    ASSERT_EQ(log.count(LogLevel::Error, "SETTINGS", "500000 bytes in all"), 1);
    for (const auto& line : log.lines())
        EXPECT_LT(line.text.size(), 700u);
}

TEST(HostileSettingsFileText, ALinkToARegularFileIsReadAndReplacedByAFileOnTheFirstFlush) {
    TempDir dir;
    const std::string path = dir.file("settings.json");
    const std::string outside = dir.file("outside.json");
    test::writeFile(outside, "{\"isSoundOn\": {\"type\": \"bool\", \"value\": true}}\n");
    fs::create_symlink(outside, path);
    SettingsStore store;
    store.open(path);
    EXPECT_TRUE(store.getBool("isSoundOn"));
    store.setInt("Total_Chips", 200);
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(fs::is_symlink(path)) << "the link itself is replaced";
    EXPECT_EQ(test::readFile(outside), "{\"isSoundOn\": {\"type\": \"bool\", \"value\": true}}\n")
        << "nothing is written through the link";
}

TEST(HostileSettingsFileText, AStoreTooBigToReadBackIsNotWrittenAndTheFileKeepsItsState) {
    // Serialised on the calling thread, or (as in the game) on the writer thread.
    for (bool background : {false, true}) {
        TempDir dir;
        const std::string path = dir.file("settings.json");
        SettingsStore store;
        store.setWritesInBackground(background);
        store.open(path);
        store.setInt("Total_Chips", 200);
        ASSERT_TRUE(store.flush());
        // Wait for the writer before taking the reference copy, or in the background case the file
        // might not be there yet.
        ASSERT_TRUE(store.waitForWrites());
        const std::string before = test::readFile(path);

        // The failure count is shared by the whole process, so it is cleared here to make the
        // expected 1 belong to this write alone.
        AtomicFile::resetFailures();
        LogRecorder log;
        // The value alone fills the cap, so its key, quotes and braces are certain to push the
        // serialised store over it.
        store.setString("huge", std::string(SettingsStore::kMaxFileBytes, 'h'));
        // The refusal surfaces in just one of the two calls. In the foreground flush returns false
        // and waitForWrites true; in the background flush returns true, since the work was only
        // queued, and waitForWrites returns false.
        EXPECT_EQ(store.flush(), background) << "handed over, or refused at once";
        EXPECT_EQ(store.waitForWrites(), !background) << "the writer reports what it refused";
        EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", "more than the 1048576"), 1);
        EXPECT_EQ(AtomicFile::failures(), 1) << "the run does not end as a clean one";
        EXPECT_EQ(test::readFile(path), before);
    }
}

/// A store of string entries whose compact JSON form is about `bytes` long: the way an ad
/// configuration service or another tool may write it (no spaces, no line breaks).
std::string compactStore(size_t bytes) {
    std::string text = "{";
    // An entry with a five-digit index takes 48 bytes, so stopping 80 bytes short leaves room for
    // the last entry and the closing brace, and the result stays below the requested size.
    for (int i = 0; text.size() + 80 < bytes; ++i)
        text += std::string(i ? "," : "") + "\"entry_" + std::to_string(i) +
                "\":{\"type\":\"string\",\"value\":\"ADMOB\"}";
    return text + "}";
}

TEST(HostileSettingsFileText, ACompactFileUnderTheCapIsWrittenBackAndReadAgain) {
    TempDir dir;
    const std::string path = dir.file("settings.json");
    // The 100 bytes held back make room for the isMusicOn entry added below, which takes 41 bytes
    // in compact form. Indenting some 22,000 entries would need far more than that, so this store
    // has to be written compactly.
    const std::string compact = compactStore(SettingsStore::kMaxFileBytes - 100);
    ASSERT_LE(compact.size(), SettingsStore::kMaxFileBytes);
    test::writeFile(path, compact);

    AtomicFile::resetFailures();
    SettingsStore store;
    store.open(path);
    const auto read = store.values();
    // A refused file would leave the store empty, and the comparison at the end would then prove
    // little; this makes sure the entries were really read.
    ASSERT_GT(read.size(), 20'000u);
    ASSERT_GT(SettingsStore::serialize(read).size(), 0u);
    store.setBool("isMusicOn", true);
    ASSERT_TRUE(store.flush()) << "what could be read can be written back";
    EXPECT_EQ(AtomicFile::failures(), 0);
    EXPECT_LE(fs::file_size(path), SettingsStore::kMaxFileBytes);

    SettingsStore again;
    again.open(path);
    auto expected = read;
    expected["isMusicOn"] = true;
    EXPECT_EQ(again.values(), expected);
}

TEST(HostileSettingsFileText, ASmallStoreIsStillWrittenIndentedForAPersonToRead) {
    std::map<std::string, SettingsStore::Value> values{{"isMusicOn", true}};
    EXPECT_NE(SettingsStore::serialize(values).find("\n  \"isMusicOn\""), std::string::npos);
}

TEST(HostileSettingsFileText, AFileWhoseWrittenFormWouldPassTheCapIsNotReadAsIfItCouldBeSaved) {
    // "1e38" is written back as the float's shortest form, "1e+38": a byte more each time.
    TempDir dir;
    const std::string path = dir.file("settings.json");
    std::string text = "{";
    // Around 27,000 entries fit, so one extra byte for each adds about 27,000 bytes, while the
    // text ends less than 60 bytes below the cap. The file as it stands is within the limit and
    // only its rewritten form is not.
    for (int i = 0; text.size() + 60 < SettingsStore::kMaxFileBytes; ++i)
        text += std::string(i ? "," : "") + "\"f" + std::to_string(i) +
                "\":{\"type\":\"float\",\"value\":1e38}";
    text += "}";
    ASSERT_LE(text.size(), SettingsStore::kMaxFileBytes);
    test::writeFile(path, text);

    LogRecorder log;
    SettingsStore store;
    store.open(path);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(
        log.count(LogLevel::Error, "SETTINGS", "bytes once written back, more than the 1048576"),
        1);
    EXPECT_FALSE(fs::exists(path)) << "kept aside, as any file the game cannot use";
    store.setBool("isMusicOn", true);
    EXPECT_TRUE(store.flush());
}

TEST(LogLines, AnyLineIsClippedToTheLongestLineWithItsSize) {
    LogRecorder log;
    logMessage(LogLevel::Error, "TEST", std::string(10'000'000, 'z'));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& text = lines[0].text;
    // The 40 spare bytes are for the note added after the cut; "... (10000000 bytes in all)" takes
    // 27 of them.
    EXPECT_LE(text.size(), kMaxLogLine + 40);
    EXPECT_NE(text.find("10000000 bytes in all"), std::string::npos);
}

TEST(LogLines, ClippingNeverCutsAUtf8CharacterInTwo) {
    const std::string cakes = "\xF0\x9F\x8E\x82\xF0\x9F\x8E\x82"; // two birthday cakes
    // Each cake is four bytes long, so a limit of 6 falls inside the second one and the cut moves
    // back to byte 4. The size in the note is that of the whole input, 8.
    EXPECT_EQ(clipForLog(cakes, 6), "\xF0\x9F\x8E\x82... (8 bytes in all)");
    EXPECT_EQ(clipForLog("short", 200), "short");
}

} // namespace
} // namespace ck
