// A scripted headless run with --host-online: the review prompt comes up at its interstitial
// slot, five stars light and the rate button reaches the store page through the parent's gate.
#include "DesktopTestSupport.h"

#include <gtest/gtest.h>

namespace ck {
namespace {

using test::runGame;
using test::TempDir;

// Runs the game as a separate program with a scripted replay, then judges the run by its exit code
// and the trace it wrote. The first test goes through the trace once, in order, collecting gate
// and url events and the labelled snapshots, and checks them afterwards. The second leaves out the
// online option and expects the link to be refused.
const std::string kReplay = std::string(CK_TEST_DIR) + "/replays/review_rate_gate.txt";

// Depth-first search that returns the first node with the name, a parent before its children. The
// result is a JSON null when nothing matches, which callers test with is_null. Every node visited
// must have a "children" entry, because a const lookup cannot add a missing key.
nlohmann::json snapshotNode(const nlohmann::json& nodes, const std::string& name) {
    for (const auto& n : nodes) {
        if (n.value("name", "") == name) return n;
        nlohmann::json found = snapshotNode(n["children"], name);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

TEST(HostOnline, TheReviewPromptIsRatedThroughTheGate) {
    TempDir dir;
    // The seed and the replay belong together: the seed decides the gate's question, and the
    // replay answers that one question.
    auto r = runGame({"--headless", "--host-online", "--start-scene", "level_1", "--seed", "22",
                      "--replay", kReplay, "--trace", dir.file("t.jsonl"), "--data-dir",
                      dir.file("data")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto trace = test::readTrace(dir.file("t.jsonl"));

    int fullAdSlots = 0;
    bool reviewSlot = false;
    std::vector<nlohmann::json> gates, urls;
    std::map<std::string, nlohmann::json> snaps;
    for (auto& e : trace) {
        // Counted before the review check, so the count at the review event covers each showFullAd
        // traced ahead of it.
        if (e["ev"] == "ad" && e["call"] == "showFullAd") ++fullAdSlots;
        if (e["ev"] == "ad" && e["call"] == "review") {
            reviewSlot = true;
            EXPECT_EQ(fullAdSlots, 3) << "the third slot is the prompt's";
        }
        if (e["ev"] == "gate") gates.push_back(e);
        if (e["ev"] == "url") urls.push_back(e);
        if (e["ev"] == "snapshot") snaps[e["label"]] = e;
    }
    // The slot check inside the loop runs only when a review event turns up, so its presence is
    // required separately.
    ASSERT_TRUE(reviewSlot);
    ASSERT_TRUE(snaps.count("prompt") && snaps.count("gate") && snaps.count("rated"));
    EXPECT_FALSE(snapshotNode(snaps["prompt"]["nodes"], "RatePopup").is_null());
    for (int i = 0; i < 5; ++i) {
        auto glow = snapshotNode(snaps["gate"]["nodes"], "starGlows[" + std::to_string(i) + "]");
        ASSERT_FALSE(glow.is_null());
        EXPECT_TRUE(glow["visible"].get<bool>()) << "star " << i + 1;
    }
    EXPECT_FALSE(snapshotNode(snaps["gate"]["nodes"], "parentalGate").is_null());
    EXPECT_TRUE(urls.empty() || urls.front()["t"] > gates.front()["t"]) << "no link before";

    // The question this seed asks, and the one answer that passes.
    ASSERT_EQ(gates.size(), 2u);
    EXPECT_EQ(gates[0]["state"], "open");
    EXPECT_EQ(gates[0]["guards"], "rate");
    // 9 times 6 is 54, hence the digits 5 and 4 in the next event.
    EXPECT_EQ(gates[0]["factors"], nlohmann::json({9, 6}));
    EXPECT_EQ(gates[1]["answers"], nlohmann::json({5, 4})) << "the typed digits";
    EXPECT_EQ(gates[1]["result"], "passed");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_TRUE(urls[0]["opened"].get<bool>());
    EXPECT_NE(urls[0]["url"].get<std::string>().find("/store/apps/details?id="), std::string::npos);
    EXPECT_TRUE(snapshotNode(snaps["rated"]["nodes"], "RatePopup").is_null()) << "closed for good";
    // Parsed after the program has exited, so the value really reached the disk.
    auto settings = nlohmann::json::parse(test::readFile(dir.file("data/settings.json")));
    EXPECT_EQ(settings["isReviewCancle"]["value"], 1);
}

TEST(HostOnline, WithoutItTheHeadlessHostIsOfflineAndLinksStayShut) {
    TempDir dir;
    test::writeFile(dir.file("r.txt"), "until-scene Game_Over_Scean\nwait 0.6\n"
                                       "down 1050 588\nup 1050 588\nwait 0.2\n");
    auto r = runGame({"--headless", "--no-parental-gate", "--start-scene", "Game_Over_Scean",
                      "--replay", dir.file("r.txt"), "--trace", dir.file("t.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int urls = 0, gates = 0;
    for (auto& e : test::readTrace(dir.file("t.jsonl"))) {
        if (e["ev"] == "gate") ++gates;
        // Only url events are sure to be asked for "opened".
        if (e["ev"] != "url") continue;
        ++urls;
        EXPECT_FALSE(e["opened"].get<bool>());
    }
    // A refused link is still traced, so one request with "opened" false is expected, not an empty
    // list.
    EXPECT_EQ(urls, 1) << "--no-parental-gate: the link is asked for at once";
    EXPECT_EQ(gates, 0);
}

} // namespace
} // namespace ck
