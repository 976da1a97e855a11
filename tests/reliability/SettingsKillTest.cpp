// A child's game gets killed at any moment: the battery dies, the system reclaims memory, the
// child swipes it away. Whatever the moment, the next launch must find the settings store
// whole and holding everything flushed before the kill.
//
// The real executable runs a replay that toggles the sound on the main screen and in the
// settings panel over and over, so the store is flushed all the time; it is SIGKILLed after a
// random 5 to 300 ms. Its trace tells which settings were written and in which frame. Every
// write is followed by a flush, written in order by the store's writer thread, and a headless
// frame starts only once that thread has caught up: every write traced before the last frame
// is on disk, and of the last frame's writes any first few may be. The store found afterwards
// must be exactly the state after one of those.
#include "engine/platform/SettingsStore.h"
#include "reliability/GameProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using testsupport::spawnGame;
using testsupport::waitAtMost;
namespace fs = std::filesystem;
using json = nlohmann::json;
using Values = std::map<std::string, ck::SettingsStore::Value>;

// Fresh data folders, so that first launches are killed too, not only later ones.
constexpr int kRounds = 10;
constexpr int kKillsPerRound = 20;
constexpr int kKillAfterMinMs = 5;
constexpr int kKillAfterMaxMs = 300;

const char* const kLaunchKeys[] = {
    "isGameLaunchFirstTime", "isMusicOn", "isSoundOn", "isReviewCancle", "BestScore",
    "Total_Chips",           "Prv_Day",   "Start_Day", "AdScaleRatio"};

/// Sound off and on again and again: on the main screen (its touch comes back after 1 s), then
/// in Level 1's settings panel (each tap flushes music and sound; the fan answers after 0.3 s).
/// Long enough (some 3000 flushes) that a run is always still going when it is killed.
std::string toggleScript() {
    std::ostringstream s;
    s << "until-scene Main_Screen 10\nwait 5\n";
    for (int i = 0; i < 6; ++i)
        s << "down 285 89\nup 285 89\nwait 1.1\n";
    s << "down 562 107\nup 562 107\nuntil-scene level_1 10\nwait 1\n";
    s << "down 64 592\nup 64 592\nwait 0.6\n";
    for (int i = 0; i < 1500; ++i)
        s << "down 236 592\nup 236 592\nwait 0.35\n";
    return s.str();
}

class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("ck-reliability") {}
};

using testsupport::readFile;

struct TraceRead {
    struct Write {
        std::string key;
        json value;
        double t; // the frame's game time
    };
    /// Every `setting` event, in order.
    std::vector<Write> writes;
    /// The game time of the last frame that traced anything.
    double lastFrame = 0;
    /// Warnings and errors the settings store logged (a store found unreadable, ...).
    std::vector<std::string> storeComplaints;
};

TraceRead readTrace(const std::string& path) {
    TraceRead out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // A kill can cut the last line short; the events before it are whole.
        json e = json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) continue;
        const std::string ev = e.value("ev", "");
        const double t = e.value("t", 0.0);
        out.lastFrame = std::max(out.lastFrame, t);
        if (ev == "setting" && e.contains("key") && e.contains("value")) {
            out.writes.push_back({e["key"].get<std::string>(), e["value"], t});
        } else if (ev == "log" && e.value("tag", "") == "SETTINGS") {
            const std::string level = e.value("level", "");
            if (level == "warning" || level == "error") out.storeComplaints.push_back(e.dump());
        }
    }
    return out;
}

/// A traced value as the store holds it (the game writes no non-finite floats).
ck::SettingsStore::Value toValue(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number()) return static_cast<float>(v.get<double>());
    return v.get<std::string>();
}

std::string describe(const Values& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        out += key + "=";
        std::visit(
            [&](const auto& v) {
                std::ostringstream s;
                s << v;
                out += s.str();
            },
            value);
        out += " ";
    }
    return out.empty() ? "(empty)" : out;
}

/// What the store file holds now: nullopt when there is none, else the values (`torn` set when
/// the file exists but does not read).
std::optional<Values> readStore(const std::string& path, std::string& torn) {
    if (!fs::exists(path)) return std::nullopt;
    Values values;
    std::string why;
    if (!ck::SettingsStore::parse(readFile(path), values, &why)) torn = why.empty() ? "?" : why;
    return values;
}

std::vector<std::string> corruptCopies(const std::string& dataDir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dataDir))
        if (e.path().filename().string().rfind("settings.json.corrupt-", 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}

struct Tally {
    int kills = 0;
    int endedBeforeKill = 0;
    int allOnDisk = 0;        // the kill came after the last traced write was on disk
    int lastFrameCut = 0;     // ... or while some of the last frame's writes were pending
    int mostPending = 0;      // the most writes found pending at a kill
    int nothingFlushed = 0;   // killed before the run flushed anything
    int firstLaunchesCut = 0; // killed between the first and the last launch key of a store
    int flushesSeen = 0;
};

class SettingsKill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(std::string(CK_BINARY_DIR) + "/cupcake-kitchen"))
            << "build the game first";
        std::ofstream(dir.file("toggle.txt")) << toggleScript();
    }

    std::vector<std::string> gameArgs(const std::string& dataDir, const std::string& trace) {
        // Headless runs are offline: the ad layer's request fails at once, as on a phone
        // without network.
        return {"--headless", "--data-dir",           dataDir,   "--quit-after", "600",
                "--replay",   dir.file("toggle.txt"), "--trace", trace};
    }

    /// The store after a run that traced `writes`, starting from `before`: the state after
    /// some write k, where k covers at least every write traced before the last frame.
    void checkAgainstTrace(const Values& before, const TraceRead& trace, const Values& found,
                           Tally& tally, const std::string& where) {
        const size_t n = trace.writes.size();
        if (n == 0) {
            EXPECT_EQ(found, before)
                << where << ": the store changed, yet nothing was written\n"
                << "found  " << describe(found) << "\nbefore " << describe(before);
            ++tally.nothingFlushed;
            return;
        }
        size_t surelyOnDisk = 0; // written in a frame before the last one
        while (surelyOnDisk < n && trace.writes[surelyOnDisk].t < trace.lastFrame)
            ++surelyOnDisk;
        Values state = before;
        for (size_t i = 0; i < surelyOnDisk; ++i)
            state[trace.writes[i].key] = toValue(trace.writes[i].value);
        std::optional<size_t> onDisk; // the longest run of writes the file matches
        if (found == state) onDisk = surelyOnDisk;
        std::string candidates = describe(state);
        for (size_t i = surelyOnDisk; i < n; ++i) {
            state[trace.writes[i].key] = toValue(trace.writes[i].value);
            if (found == state) onDisk = i + 1;
            candidates += "\nor       " + describe(state);
        }
        if (!onDisk) {
            ADD_FAILURE() << where << ": the store is not the state after any write of the last "
                          << "frame (" << n << " writes traced, " << n - surelyOnDisk
                          << " in the last frame)\nfound    " << describe(found) << "\nexpected "
                          << candidates;
            return;
        }
        if (*onDisk == n)
            ++tally.allOnDisk;
        else
            ++tally.lastFrameCut;
        tally.mostPending = std::max(tally.mostPending, int(n - *onDisk));
        tally.flushesSeen += int(*onDisk);
    }

    TempDir dir;
};

TEST_F(SettingsKill, EveryRestartFindsTheStoreWholeAndAsLastFlushed) {
    unsigned seed = std::random_device{}();
    if (const char* s = std::getenv("CK_RELIABILITY_SEED"))
        seed = unsigned(std::strtoul(s, nullptr, 10));
    SCOPED_TRACE("CK_RELIABILITY_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(kKillAfterMinMs, kKillAfterMaxMs);

    Tally tally;
    int roundsWithAllLaunchKeys = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string dataDir = dir.file("data-" + std::to_string(round));
        const std::string store = dataDir + "/settings.json";
        fs::create_directories(dataDir);
        Values current; // what the file held after the previous trial (none yet)
        bool hadFile = false;

        for (int trial = 0, attempts = 0; trial < kKillsPerRound && attempts < 3 * kKillsPerRound;
             ++attempts) {
            const std::string where =
                "round " + std::to_string(round) + ", kill " + std::to_string(trial + 1);
            const std::string trace = dir.file("trace.jsonl");
            fs::remove(trace);
            pid_t pid = spawnGame(gameArgs(dataDir, trace), dir.file("game.log"));
            ASSERT_GT(pid, 0) << "cannot start the game";
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
            const bool killed = ::kill(pid, SIGKILL) == 0;
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            if (killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                ++tally.kills;
                ++trial;
            } else {
                // It finished first: still a run to check, not a kill.
                ++tally.endedBeforeKill;
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << where << ": the game failed by itself:\n"
                    << readFile(dir.file("game.log"));
            }

            const TraceRead read = readTrace(trace);
            // This run was the restart after the previous kill: it found the store readable.
            for (const std::string& line : read.storeComplaints)
                ADD_FAILURE() << where << ": the store complained at start: " << line;
            const std::vector<std::string> corrupt = corruptCopies(dataDir);
            ASSERT_TRUE(corrupt.empty())
                << where << ": a store was put aside as corrupt: " << corrupt.front();

            std::string torn;
            std::optional<Values> found = readStore(store, torn);
            ASSERT_TRUE(torn.empty()) << where << ": torn settings file: " << torn << "\n"
                                      << readFile(store);
            if (!found) {
                ASSERT_FALSE(hadFile) << where << ": the settings file disappeared";
                // No file: nothing was flushed yet, so every write came in the last frame.
                for (const auto& w : read.writes)
                    ASSERT_EQ(w.t, read.lastFrame)
                        << where << ": no file, though \"" << w.key << "\" was written at " << w.t
                        << " s and the run went on to " << read.lastFrame << " s";
                ++tally.nothingFlushed;
                continue;
            }
            const bool launchWasCut = !current.count("isGameLaunchFirstTime");
            checkAgainstTrace(current, read, *found, tally, where);
            if (::testing::Test::HasFailure()) return;
            current = *found;
            hadFile = true;
            if (launchWasCut && current.count("isGameLaunchFirstTime") &&
                !current.count("Start_Day"))
                ++tally.firstLaunchesCut;
        }

        // One more restart that runs to its end: it reads the last store, and ends cleanly.
        const std::string trace = dir.file("trace.jsonl");
        fs::remove(trace);
        std::vector<std::string> args = gameArgs(dataDir, trace);
        args[4] = "1";                                  // --quit-after 1
        args.erase(args.begin() + 5, args.begin() + 7); // no replay
        pid_t pid = spawnGame(args, dir.file("game.log"));
        ASSERT_GT(pid, 0);
        const int status = waitAtMost(pid, 30);
        ASSERT_NE(status, -1) << "round " << round << ": a one-second run did not end in 30 s";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "round " << round << ": the last restart failed:\n"
            << readFile(dir.file("game.log"));
        const TraceRead read = readTrace(trace);
        EXPECT_TRUE(read.storeComplaints.empty())
            << "round " << round << ": " << read.storeComplaints.front();
        std::string torn;
        std::optional<Values> found = readStore(store, torn);
        ASSERT_TRUE(found && torn.empty()) << "round " << round << ": no whole store at the end";
        Values expected = current;
        for (const auto& w : read.writes)
            expected[w.key] = toValue(w.value);
        EXPECT_EQ(*found, expected) << "round " << round << ": the clean end lost a write";
        EXPECT_TRUE(corruptCopies(dataDir).empty());
        bool all = true;
        for (const char* key : kLaunchKeys)
            all = all && found->count(key);
        roundsWithAllLaunchKeys += all;
    }

    EXPECT_EQ(tally.kills, kRounds * kKillsPerRound);
    std::printf(
        "crash safety: %d SIGKILLs (%d runs ended first) over %d data folders, seed %u\n"
        "  after each kill the store was whole and exactly as flushed: %d times with every "
        "traced write on disk, %d times with some of the last frame's writes still pending (at "
        "most %d), %d times before the run flushed anything\n"
        "  %d completed flushes checked; no corrupt copies, no torn files\n"
        "  %d of %d folders ended with every launch key; %d first launches were killed "
        "between their first and last launch key\n",
        tally.kills, tally.endedBeforeKill, kRounds, seed, tally.allOnDisk, tally.lastFrameCut,
        tally.mostPending, tally.nothingFlushed, tally.flushesSeen, roundsWithAllLaunchKeys,
        kRounds, tally.firstLaunchesCut);
}

} // namespace
