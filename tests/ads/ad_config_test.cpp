// The ad configuration: the load from the store with its defaults, the request to a real
// loopback service, and what each reply leaves in memory and in the store.
#include "AdTestSupport.h"

#include "ads/AdConfigReply.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Trace.h"
#include "engine/platform/WallClock.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <functional>

using adtest::Names;
using nlohmann::json;

namespace {

ck::SettingsStore& store() {
    return ck::SettingsStore::instance();
}

class AdConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdNetwork::destroyInstance();
        store().clear();
        store().open(dir.file("settings.json"));
        ck::LaunchOptions::instance().clear();
        ck::LaunchOptions::instance().set("ad-config-url", server.url());
        ck::setWallClock([] { return int64_t(1'800'000'000); });
        ck::Trace::instance().setCollecting(true);
        ck::Trace::instance().clearEvents();
    }
    void TearDown() override {
        AdNetwork::destroyInstance();
        ck::LaunchOptions::instance().clear();
        store().clear();
        ck::setWallClock({});
        ck::Trace::instance().clearEvents();
        ck::Trace::instance().setCollecting(false);
    }

    /// Creates the ad layer, lets its request complete and returns what it printed.
    std::string start() {
        testing::internal::CaptureStdout();
        AdNetwork::getInstance();
        adtest::settle();
        return testing::internal::GetCapturedStdout();
    }
    /// The next launch: a new ad layer over the same store file, and no service answering.
    std::string relaunch() {
        AdNetwork::destroyInstance();
        store().clear();
        store().open(dir.file("settings.json"));
        server.answer(500, "");
        return start();
    }

    std::vector<std::string> settingKeys() const {
        std::vector<std::string> keys;
        for (const json& e : ck::Trace::instance().events())
            if (e.value("ev", "") == "setting") keys.push_back(e.value("key", ""));
        return keys;
    }

    adtest::TempDir dir;
    adtest::ConfigServer server;
    adtest::LogLines logs;
};

/// The store holds exactly the configuration in memory.
void expectStored(int counter, const Names& banner, const Names& inter, const Names& reward) {
    EXPECT_EQ(store().getInt("AD_SHOW_COUNTER"), counter);
    auto list = [](const char* name, const Names& want) {
        EXPECT_EQ(store().getInt(std::string(name) + "_counter"), int(want.size())) << name;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(store().getString(std::string(name) + "_" + std::to_string(i + 1)), want[i])
                << name << " " << i + 1;
    };
    list("bannerAdSequence", banner);
    list("intertialAdSequence", inter);
    list("rewardAdSequence", reward);
}

const Names kBannerDefaults{"APPLOVIN", "ADMOB"};
const Names kChainDefaults{"UNITY", "APPLOVIN", "ADMOB"};

// --- Edge cases as a table ---------------------------------------------------------------------

struct ConfigCase {
    const char* name;
    std::function<void(ck::SettingsStore&)> stored; // what an earlier run left
    bool reachable;                                 // false: nothing listens at the URL
    int status;
    std::string body;
    const char* printed;
    int counter;
    Names banner, inter, reward;
    // After the next launch, which gets no reply.
    int nextCounter;
    Names nextBanner, nextInter;
};

std::ostream& operator<<(std::ostream& os, const ConfigCase& c) {
    return os << c.name;
}

void storeList(ck::SettingsStore& s, const char* name, const Names& names) {
    s.setInt(std::string(name) + "_counter", int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        s.setString(std::string(name) + "_" + std::to_string(i + 1), names[i]);
}

const ConfigCase kConfigCases[] = {
    {"fresh_install_no_network", nullptr, false, 0, "", "Failed\n", 30, kBannerDefaults,
     kChainDefaults, kChainDefaults, 30, kBannerDefaults, kChainDefaults},
    {"status_500_changes_nothing", nullptr, true, 500, adtest::reply({{"adTimer", "99"}}),
     "Failed\n", 30, kBannerDefaults, kChainDefaults, kChainDefaults, 30, kBannerDefaults,
     kChainDefaults},
    {"adTimer_45_now_and_next_launch", nullptr, true, 200, adtest::reply({{"adTimer", "45"}}),
     "Succeeded\n", 45, kBannerDefaults, kChainDefaults, kChainDefaults, 45, kBannerDefaults,
     kChainDefaults},
    {"adTimer_0_then_30", nullptr, true, 200, adtest::reply({{"adTimer", "0"}}), "Succeeded\n", 0,
     kBannerDefaults, kChainDefaults, kChainDefaults, 30, kBannerDefaults, kChainDefaults},
    {"adTimer_letters_then_30", nullptr, true, 200, adtest::reply({{"adTimer", "abc"}}),
     "Succeeded\n", 0, kBannerDefaults, kChainDefaults, kChainDefaults, 30, kBannerDefaults,
     kChainDefaults},
    {"adTimer_space_sign_digits_then_text", nullptr, true, 200,
     adtest::reply({{"adTimer", "  -7 s"}}), "Succeeded\n", -7, kBannerDefaults, kChainDefaults,
     kChainDefaults, 30, kBannerDefaults, kChainDefaults},
    {"adTimer_missing_is_minus_1", nullptr, true, 200, adtest::reply(json::object()), "Succeeded\n",
     -1, kBannerDefaults, kChainDefaults, kChainDefaults, 30, kBannerDefaults, kChainDefaults},
    {"empty_banner_array_then_defaults",
     nullptr,
     true,
     200,
     adtest::reply({{"adTimer", "30"}, {"bannerAdSequence", json::array()}}),
     "Succeeded\n",
     30,
     {},
     kChainDefaults,
     kChainDefaults,
     30,
     kBannerDefaults,
     kChainDefaults},
    {"no_banner_member_keeps_and_restores_it",
     [](ck::SettingsStore& s) { storeList(s, "bannerAdSequence", {"STARTAPP"}); },
     true,
     200,
     adtest::reply({{"adTimer", "30"}, {"intertialAdSequence", adtest::entries({"ADMOB"})}}),
     "Succeeded\n",
     30,
     {"STARTAPP"},
     {"ADMOB"},
     kChainDefaults,
     30,
     {"STARTAPP"},
     {"ADMOB"}},
    {"entries_without_ad_name",
     nullptr,
     true,
     200,
     adtest::reply({{"adTimer", "30"},
                    {"bannerAdSequence", json::array({{{"ad_id", "7"}}, {{"ad_name", "ADMOB"}}})}}),
     "Succeeded\n",
     30,
     {"ad_name Not Set", "ADMOB"},
     kChainDefaults,
     kChainDefaults,
     30,
     {"ad_name Not Set", "ADMOB"},
     kChainDefaults},
    {"stored_counter_3_entry_2_missing",
     [](ck::SettingsStore& s) {
         s.setInt("bannerAdSequence_counter", 3);
         s.setString("bannerAdSequence_1", "ADMOB");
         s.setString("bannerAdSequence_3", "STARTAPP");
     },
     true,
     500,
     "",
     "Failed\n",
     30,
     {"ADMOB", "", "STARTAPP"},
     kChainDefaults,
     kChainDefaults,
     30,
     {"ADMOB", "", "STARTAPP"},
     kChainDefaults},
    {"status_200_empty_body_changes_nothing",
     [](ck::SettingsStore& s) { s.setInt("AD_SHOW_COUNTER", 45); }, true, 200, "", "Succeeded\n",
     45, kBannerDefaults, kChainDefaults, kChainDefaults, 45, kBannerDefaults, kChainDefaults},
    {"member_names_in_any_case",
     nullptr,
     true,
     200,
     R"({"Status": 1, "ADS": {"ADTIMER": "50", "BannerAdSequence": [{"AD_NAME": "STARTAPP"}],
         "REWARDEDADSEQUENCE": [{"Ad_Name": "ADMOB", "AD_ID": "x"}]}})",
     "Succeeded\n",
     50,
     {"STARTAPP"},
     kChainDefaults,
     {"ADMOB"},
     50,
     {"STARTAPP"},
     kChainDefaults},
    {"first_matching_member_wins",
     nullptr,
     true,
     200,
     R"({"ads": {"adTimer": "40", "ADTIMER": "41",
                 "bannerAdSequence": [{"ad_name": "ADMOB", "AD_NAME": "UNITY"}],
                 "BANNERADSEQUENCE": [{"ad_name": "STARTAPP"}]},
         "Ads": {"adTimer": "9"}})",
     "Succeeded\n",
     40,
     {"ADMOB"},
     kChainDefaults,
     kChainDefaults,
     40,
     {"ADMOB"},
     kChainDefaults},
    {"all_three_lists_replaced",
     nullptr,
     true,
     200,
     adtest::reply({{"adTimer", "20"},
                    {"intertialAdSequence", adtest::entries({"STARTAPP", "ADMOB"})},
                    {"bannerAdSequence", adtest::entries({"STARTAPP"})},
                    {"rewardedAdSequence", adtest::entries({"APPLOVIN", "SOMETHING"})}}),
     "Succeeded\n",
     20,
     {"STARTAPP"},
     {"STARTAPP", "ADMOB"},
     {"APPLOVIN", "SOMETHING"},
     20,
     {"STARTAPP"},
     {"STARTAPP", "ADMOB"}},
    {"a_zero_byte_ends_the_text", nullptr, true, 200,
     adtest::reply({{"adTimer", "10"}}) + std::string(1, '\0') + "not part of the reply",
     "Succeeded\n", 10, kBannerDefaults, kChainDefaults, kChainDefaults, 10, kBannerDefaults,
     kChainDefaults},
};

class AdConfigCases : public AdConfigTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(AdConfigCases, MemoryStoreAndNextLaunch) {
    const ConfigCase& c = GetParam();
    if (c.stored) {
        c.stored(store());
        store().flush();
    }
    if (!c.reachable) {
        // A port that was just free: the connection is refused, as with no network.
        int closed = 0;
        {
            adtest::ConfigServer probe;
            closed = probe.port();
        }
        ck::LaunchOptions::instance().set("ad-config-url",
                                          "http://127.0.0.1:" + std::to_string(closed) +
                                              "/advertisement/ads/list");
    }
    server.answer(c.status, c.body);

    EXPECT_EQ(start(), c.printed);
    EXPECT_EQ(AD_SHOW_COUNTER, c.counter);
    EXPECT_EQ(bannerAdSequence, c.banner);
    EXPECT_EQ(interstitialAdSequence, c.inter);
    EXPECT_EQ(rewardAdSequence, c.reward);
    expectStored(c.counter, c.banner, c.inter, c.reward);

    relaunch();
    EXPECT_EQ(AD_SHOW_COUNTER, c.nextCounter);
    EXPECT_EQ(bannerAdSequence, c.nextBanner);
    EXPECT_EQ(interstitialAdSequence, c.nextInter);
}

INSTANTIATE_TEST_SUITE_P(Replies, AdConfigCases, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Malformed replies: like a failed request --------------------------------------------------

struct MalformedCase {
    const char* name;
    std::string body;
    const char* why; // part of the logged reason
};

std::ostream& operator<<(std::ostream& os, const MalformedCase& c) {
    return os << c.name;
}

std::string tooManyEntries() {
    Names names(kMaxAdSequenceEntries + 1, "ADMOB");
    return adtest::reply({{"adTimer", "10"}, {"bannerAdSequence", adtest::entries(names)}});
}

const MalformedCase kMalformed[] = {
    {"not_json", "{\"ads\": {\"adTimer\": \"10\"", "not valid JSON"},
    {"trailing_garbage", adtest::reply({{"adTimer", "10"}}) + " x", "not valid JSON"},
    {"zero_byte_before_the_text", std::string(1, '\0') + R"({"ads": {"adTimer": "10"}})",
     "not valid JSON"},
    {"invalid_utf8", "{\"ads\": {\"adTimer\": \"1\xff\"}}", "not valid JSON"},
    {"root_is_array", "[{\"ads\": {}}]", "not an object"},
    {"no_ads_member", R"({"status": 1, "message": "none"})", "no \"ads\" member"},
    {"ads_is_array", R"({"ads": [{"adTimer": "10"}]})", "\"ads\" is an array"},
    {"adTimer_is_number", R"({"ads": {"adTimer": 10}})", "\"adTimer\" is a number"},
    {"ad_name_is_number", R"({"ads": {"adTimer": "10", "bannerAdSequence": [{"ad_name": 5}]}})",
     "\"ad_name\" is a number"},
    {"ad_id_is_null", R"({"ads": {"bannerAdSequence": [{"ad_name": "ADMOB", "ad_id": null}]}})",
     "\"ad_id\" is null"},
    {"sequence_is_object", R"({"ads": {"intertialAdSequence": {"ad_name": "ADMOB"}}})",
     "not an array"},
    {"entry_is_array", R"({"ads": {"rewardedAdSequence": [["ADMOB"]]}})",
     "is an array, not an object"},
    {"entry_is_string", R"({"ads": {"intertialAdSequence": ["ADMOB"]}})",
     "is a string, not an object"},
    {"status_is_text", R"({"status": "ok", "ads": {"adTimer": "10"}})", "\"status\" is a string"},
    {"message_is_number", R"({"message": 3, "ads": {"adTimer": "10"}})", "\"message\" is a number"},
    {"game_name_is_bool", R"({"ads": {"adTimer": "10", "game_name": true}})",
     "\"game_name\" is a boolean"},
    {"good_timer_bad_list",
     R"({"ads": {"adTimer": "10", "bannerAdSequence": [{"ad_name": "ADMOB"}, 3]}})",
     "is a number, not an object"},
    {"too_many_entries", tooManyEntries(), "entries, more than the 16 a list may have"},
};

class AdConfigMalformed : public AdConfigTest,
                          public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(AdConfigMalformed, LeavesMemoryAndStoreUnchanged) {
    // What an earlier good reply left.
    store().setInt("AD_SHOW_COUNTER", 45);
    storeList(store(), "bannerAdSequence", {"ADMOB"});
    storeList(store(), "intertialAdSequence", {"ADMOB", "UNITY"});
    storeList(store(), "rewardAdSequence", {"STARTAPP"});
    store().flush();
    server.answer(200, GetParam().body);

    testing::internal::CaptureStdout();
    AdNetwork::getInstance();
    const auto before = store().values();
    adtest::settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed\n");

    EXPECT_EQ(store().values(), before);
    EXPECT_EQ(AD_SHOW_COUNTER, 45);
    EXPECT_EQ(bannerAdSequence, Names{"ADMOB"});
    EXPECT_EQ(interstitialAdSequence, (Names{"ADMOB", "UNITY"}));
    EXPECT_EQ(rewardAdSequence, Names{"STARTAPP"});
    EXPECT_TRUE(logs.contains(std::string("ad configuration reply ignored: ")))
        << "the log says why the reply was not used";
    EXPECT_TRUE(logs.contains(GetParam().why))
        << "expected the reason to mention: " << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(Replies, AdConfigMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The request and the lines it leaves -------------------------------------------------------

TEST_F(AdConfigTest, SendsOneRawFormPostWithNoHeadersOfItsOwn) {
    server.answer(200, adtest::reply({{"adTimer", "30"}}));
    start();
    auto got = server.received();
    ASSERT_EQ(got.size(), 1u) << "one request per ad layer";
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/advertisement/ads/list");
    EXPECT_EQ(got[0].body, std::string("platform=android&package_name=") + ck::build::kPackageId);
    // What libcurl sends on its own for a form body, and what the server adds about the peer.
    const std::set<std::string> allowed{"Host",         "Accept",      "Content-Length",
                                        "Content-Type", "REMOTE_ADDR", "REMOTE_PORT",
                                        "LOCAL_ADDR",   "LOCAL_PORT"};
    for (const auto& [name, value] : got[0].headers)
        EXPECT_TRUE(allowed.count(name)) << name << ": " << value;
    EXPECT_EQ(got[0].headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
}

TEST_F(AdConfigTest, FreshInstallWritesDefaultsInOrderAndLogsTheFailure) {
    server.answer(503, "");
    start();
    for (const char* key : {"bannerAdSequence_1", "bannerAdSequence_2", "intertialAdSequence_1",
                            "intertialAdSequence_2", "intertialAdSequence_3", "rewardAdSequence_1",
                            "rewardAdSequence_2", "rewardAdSequence_3"})
        EXPECT_TRUE(store().has(key)) << key;
    EXPECT_EQ(settingKeys(),
              (std::vector<std::string>{
                  "AD_SHOW_COUNTER", "bannerAdSequence_counter", "bannerAdSequence_1",
                  "bannerAdSequence_2", "intertialAdSequence_counter", "intertialAdSequence_1",
                  "intertialAdSequence_2", "intertialAdSequence_3", "rewardAdSequence_counter",
                  "rewardAdSequence_1", "rewardAdSequence_2", "rewardAdSequence_3"}));
    EXPECT_EQ(
        logs.adLines({"Get Ad Values", "Banner Ad", "Intertial Ad", "Reward Ad", "AdCounter"}),
        (std::vector<std::string>{"Get Ad Values Call", "Banner Ad Sequence 0 : APPLOVIN",
                                  "Banner Ad Sequence 1 : ADMOB", "Intertial Ad Sequence 0 : UNITY",
                                  "Intertial Ad Sequence 1 : APPLOVIN",
                                  "Intertial Ad Sequence 2 : ADMOB", "AdCounter : 30"}))
        << "the failure path logs no rewarded entries";
}

TEST_F(AdConfigTest, ReplyStoresInOrderAndLogsEverything) {
    server.answer(200, adtest::reply({{"adTimer", "45"},
                                      {"intertialAdSequence", adtest::entries({"ADMOB"})},
                                      {"bannerAdSequence", adtest::entries({"STARTAPP", "ADMOB"})},
                                      {"rewardedAdSequence", adtest::entries({"UNITY"})}}));
    AdNetwork::getInstance();
    ck::Trace::instance().clearEvents();
    logs.clear();
    testing::internal::CaptureStdout();
    adtest::settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Succeeded\n");
    EXPECT_EQ(settingKeys(),
              (std::vector<std::string>{"AD_SHOW_COUNTER", "intertialAdSequence_counter",
                                        "bannerAdSequence_counter", "rewardAdSequence_counter",
                                        "bannerAdSequence_1", "bannerAdSequence_2",
                                        "intertialAdSequence_1", "rewardAdSequence_1"}));
    EXPECT_EQ(
        logs.adLines({"Banner Ad", "Intertial Ad", "Reward Ad", "AdCounter"}),
        (std::vector<std::string>{"Banner Ad Sequence 0 : STARTAPP", "Banner Ad Sequence 1 : ADMOB",
                                  "Intertial Ad Sequence 0 : ADMOB", "Reward Ad Sequence 0 : UNITY",
                                  "AdCounter : 45"}));
}

TEST_F(AdConfigTest, AReplyTheStoreCannotHoldIsAppliedNotAtAll) {
    // Well under the HTTP client's 1 MiB cap on a reply, but with what the store holds already
    // the settings file would pass its own cap: written key by key, it would stop halfway (a
    // counter of 16 with 15 entries on disk).
    store().setString("earlierRun", std::string(400'000, 'p'));
    store().flush();
    std::vector<std::string> names;
    for (int i = 0; i < int(kMaxAdSequenceEntries); ++i)
        names.push_back(std::string(14'000, char('A' + i)));
    const std::string body = adtest::reply({{"adTimer", "45"},
                                            {"intertialAdSequence", adtest::entries(names)},
                                            {"bannerAdSequence", adtest::entries(names)},
                                            {"rewardedAdSequence", adtest::entries(names)}});
    ASSERT_LT(body.size(), size_t(1) << 20);
    server.answer(200, body);
    EXPECT_EQ(start(), "Failed\n");

    EXPECT_EQ(AD_SHOW_COUNTER, 30);
    EXPECT_EQ(bannerAdSequence, kBannerDefaults);
    EXPECT_EQ(interstitialAdSequence, kChainDefaults);
    expectStored(30, kBannerDefaults, kChainDefaults, kChainDefaults);
    EXPECT_FALSE(store().has("intertialAdSequence_4"));
    int refusals = 0;
    for (const auto& line : logs.lines())
        refusals += line.find("ad configuration reply ignored: the settings would grow to") !=
                    std::string::npos;
    EXPECT_EQ(refusals, 1);

    // On disk: the configuration of before, whole, and the store still writes.
    EXPECT_TRUE(store().flush());
    std::map<std::string, ck::SettingsStore::Value> disk;
    ASSERT_TRUE(ck::SettingsStore::parse(testsupport::readFile(dir.file("settings.json")), disk));
    for (const char* list : {"bannerAdSequence", "intertialAdSequence", "rewardAdSequence"}) {
        const int counter = std::get<int>(disk.at(std::string(list) + "_counter"));
        EXPECT_EQ(counter, std::string(list) == "bannerAdSequence" ? 2 : 3) << list;
        EXPECT_EQ(disk.count(std::string(list) + "_" + std::to_string(counter + 1)), 0u) << list;
    }
    EXPECT_EQ(std::get<int>(disk.at("AD_SHOW_COUNTER")), 30);
}

TEST_F(AdConfigTest, NamesFromTheServiceCannotForgeLogLines) {
    server.answer(
        200, adtest::reply({{"bannerAdSequence", adtest::entries({"ADMOB\nADS: AdCounter : 1"})}}));
    start();
    EXPECT_EQ(bannerAdSequence, Names{"ADMOB\nADS: AdCounter : 1"}) << "kept as sent";
    for (const auto& line : logs.lines())
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST_F(AdConfigTest, AReplyForAnEndedAdLayerIsDropped) {
    server.answer(200, adtest::reply({{"adTimer", "45"}}));
    AdNetwork::getInstance();
    AdNetwork::destroyInstance();
    testing::internal::CaptureStdout();
    adtest::settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(store().getInt("AD_SHOW_COUNTER"), 30);
    EXPECT_TRUE(bannerAdSequence.empty()) << "the configuration ended with the ad layer";
}

// --- Where the request goes ----------------------------------------------------------------------

struct UrlCase {
    const char* option;
    bool allowed;
};

TEST(AdConfigUrl, DefaultIsHttpsToTheBuildHost) {
    ck::LaunchOptions::instance().clear();
    // A build without a host (development) asks nothing.
    std::string host = ck::build::kAdConfigHost;
    EXPECT_EQ(AdNetwork::adConfigUrl(),
              host.empty() ? std::string() : "https://" + host + "/advertisement/ads/list");
}

TEST(AdConfigUrl, PlainHttpOnlyToThisMachine) {
    const UrlCase cases[] = {
        {"https://ads.example.org/advertisement/ads/list", true},
        {"https://127.0.0.1:8443/advertisement/ads/list", true},
        {"http://127.0.0.1:8089/advertisement/ads/list", true},
        {"HTTP://LOCALHOST/advertisement/ads/list", true},
        {"http://[::1]:9/list", true},
        {"http://localhost", true},
        {"http://ads.example.org/advertisement/ads/list", false},
        {"http://127.0.0.1.example.org/list", false},
        {"http://127.0.0.1@example.org/list", false},
        {"http://127.0.0.1:80x/list", false},
        {"http://127.0.0.2/list", false},
        {"ftp://127.0.0.1/list", false},
        {"file:///etc/passwd", false},
        {"https:///list", false},
        {"http://127.0.0.1/a b", false},
        {"127.0.0.1:8089/advertisement/ads/list", false},
    };
    for (const UrlCase& c : cases) {
        ck::LaunchOptions::instance().set("ad-config-url", c.option);
        EXPECT_EQ(AdNetwork::adConfigUrl(), c.allowed ? std::string(c.option) : std::string())
            << c.option;
    }
    ck::LaunchOptions::instance().clear();
}

TEST_F(AdConfigTest, WithoutAHostTheLogSaysNoneIsNamedNotAnEmptyPair) {
    if (*ck::build::kAdConfigHost) GTEST_SKIP() << "this build names an ad-configuration host";
    ck::LaunchOptions::instance().clear();
    EXPECT_EQ(start(), "Failed\n") << "the failure path's own output stays";
    EXPECT_TRUE(logs.contains("no ad-configuration host named: ad configuration not refreshed"));
    EXPECT_FALSE(logs.contains("[]"));
    EXPECT_FALSE(logs.contains("status 0"));
}

TEST_F(AdConfigTest, PasswordsInTheUrlStayOutOfTheLog) {
    ck::LaunchOptions::instance().set("ad-config-url",
                                      "http://ads:s3cret@example.org/advertisement/ads/list");
    start();
    EXPECT_TRUE(logs.contains("http://***@example.org/advertisement/ads/list"));
    EXPECT_FALSE(logs.contains("s3cret"));
}

TEST_F(AdConfigTest, ARefusedUrlSendsNothingAndKeepsTheStoredConfiguration) {
    ck::LaunchOptions::instance().set("ad-config-url",
                                      "http://ads.example.org/advertisement/ads/list");
    EXPECT_EQ(start(), "Failed\n");
    EXPECT_TRUE(server.received().empty());
    for (const json& e : ck::Trace::instance().events())
        EXPECT_NE(e.value("ev", ""), "http");
    EXPECT_TRUE(logs.contains("ad-config-url refused"));
    EXPECT_EQ(interstitialAdSequence, kChainDefaults);
}

// --- The "adTimer" number --------------------------------------------------------------------

TEST(AdTimer, ReadsLikeTheStartOfADecimalNumber) {
    const std::pair<const char*, int> cases[] = {
        {"45", 45},
        {"0", 0},
        {"abc", 0},
        {"", 0},
        {"  12", 12},
        {"\t\n 3", 3},
        {"+8", 8},
        {"-5", -5},
        {"12abc", 12},
        {"1 2", 1},
        {"- 4", 0},
        {"0x10", 0},
        {"007", 7},
        {"3.9", 3},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (auto [text, want] : cases)
        EXPECT_EQ(parseAdTimer(text), want) << "\"" << text << "\"";
}

} // namespace
