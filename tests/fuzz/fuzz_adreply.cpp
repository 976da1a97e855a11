// The ad configuration comes from a server we do not control, over a network we trust even
// less: a reply that is not a valid configuration must leave the configuration in memory and
// in the settings store exactly as they were, and a valid one must be stored whole.
#include "ads/AdConfigReply.h"
#include "ads/AdNetwork.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "tests/support/Files.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Values = std::map<std::string, ck::SettingsStore::Value>;

/// Keeps the request the ad layer sends at creation and never touches the network.
class NoNetwork : public ck::HttpClient {
public:
    void send(const ck::HttpRequest&, Completion) override { ++requests; }
    int requests = 0;
};

struct Snapshot {
    int counter = 0;
    std::vector<std::string> banner, intertial, reward;
    Values store;
    std::string file;
    bool operator==(const Snapshot&) const = default;
};

using testsupport::readFile;

struct World {
    std::string dir;
    std::string path;
    AdNetwork* ads = nullptr;
    Snapshot baseline;
    bool dirty = false;

    World() {
        ck::setMinimumLogLevel(ck::LogLevel::Error);
        // The handler reports each reply on standard output; thousands of runs need silence.
        int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0) ::dup2(devNull, STDOUT_FILENO), ::close(devNull);

        // Every store write is flushed with an fsync: keep the folder in memory when we can.
        std::string base = std::filesystem::is_directory("/dev/shm")
                               ? std::string("/dev/shm")
                               : std::filesystem::temp_directory_path().string();
        std::string templ = base + "/ck-fuzz-adreply-XXXXXX";
        if (!::mkdtemp(templ.data())) std::abort();
        dir = templ;
        path = dir + "/settings.json";

        auto client = std::make_unique<NoNetwork>();
        NoNetwork* network = client.get();
        ck::HttpClient::setInstance(std::move(client));
        ck::SettingsStore::instance().open(path);
        // A store an earlier launch left: one list longer than the defaults, a stray entry
        // above its counter, and keys of other subsystems that a reply must never touch.
        ck::SettingsStore& s = ck::SettingsStore::instance();
        s.setInt("AD_SHOW_COUNTER", 45);
        s.setInt("rewardAdSequence_counter", 4);
        for (int i = 1; i <= 4; ++i)
            s.setString("rewardAdSequence_" + std::to_string(i), i % 2 ? "UNITY" : "STARTAPP");
        s.setString("bannerAdSequence_7", "stale");
        s.setBool("isMusicOn", true);
        s.setInt("Total_Chips", 200);
        s.flush();
        // The fake client answers; the address only has to be one the ad layer accepts.
        ck::LaunchOptions::instance().set("ad-config-url",
                                          "http://127.0.0.1:9/advertisement/ads/list");
        ads = AdNetwork::getInstance();
        if (network->requests != 1) std::abort();
        baseline = take();
    }
    ~World() {
        AdNetwork::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    Snapshot take() const {
        return {AD_SHOW_COUNTER,
                bannerAdSequence,
                interstitialAdSequence,
                rewardAdSequence,
                ck::SettingsStore::instance().values(),
                readFile(path)};
    }

    /// Puts memory and file back as they were after creation, so every input starts alike.
    void restore() {
        if (!dirty) return;
        AD_SHOW_COUNTER = baseline.counter;
        bannerAdSequence = baseline.banner;
        interstitialAdSequence = baseline.intertial;
        rewardAdSequence = baseline.reward;
        ck::SettingsStore& s = ck::SettingsStore::instance();
        s.clear();
        for (const auto& [key, value] : baseline.store) {
            if (auto* b = std::get_if<bool>(&value)) s.setBool(key, *b);
            if (auto* i = std::get_if<int>(&value)) s.setInt(key, *i);
            if (auto* f = std::get_if<float>(&value)) s.setFloat(key, *f);
            if (auto* t = std::get_if<std::string>(&value)) s.setString(key, *t);
        }
        if (!s.flush()) std::abort();
        dirty = false;
    }

    void deliver(long status, const std::string& body) {
        ck::HttpResponse response;
        response.succeeded = status != 0;
        response.status = status;
        response.body = body;
        dirty = true;
        ads->onHttpRequestCompleted(&ck::HttpClient::instance(), response);
    }
};

World& world() {
    static World w;
    return w;
}

/// What any JSON reader can tell without the game's rules: not JSON, not an object, or no
/// "ads" object is never a configuration.
bool plainlyInvalid(const std::string& body) {
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return true;
    for (auto& [key, value] : doc.items()) {
        std::string lower = key;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (lower == "ads") return false;
    }
    return true;
}

int storedInt(const Values& store, const std::string& key) {
    auto it = store.find(key);
    if (it == store.end() || !std::holds_alternative<int>(it->second)) __builtin_trap();
    return std::get<int>(it->second);
}

/// A valid reply is in memory and in the store as a whole, and touched nothing else.
void checkApplied(const Snapshot& before, const Snapshot& after, const AdConfigReply& reply) {
    if (after.counter != parseAdTimer(reply.adTimer)) __builtin_trap();
    if (after.intertial != reply.interstitialAdSequence.value_or(before.intertial))
        __builtin_trap();
    if (after.banner != reply.bannerAdSequence.value_or(before.banner)) __builtin_trap();
    if (after.reward != reply.rewardedAdSequence.value_or(before.reward)) __builtin_trap();

    Values expected = before.store;
    expected["AD_SHOW_COUNTER"] = after.counter;
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"bannerAdSequence", &after.banner},
        {"intertialAdSequence", &after.intertial},
        {"rewardAdSequence", &after.reward}};
    for (const auto& [name, list] : lists) {
        expected[std::string(name) + "_counter"] = int(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            expected[std::string(name) + "_" + std::to_string(i + 1)] = (*list)[i];
        if (storedInt(after.store, std::string(name) + "_counter") != int(list->size()))
            __builtin_trap();
    }
    if (after.store != expected) __builtin_trap();

    // Every write was flushed: the file holds what memory holds.
    Values onDisk;
    if (!ck::SettingsStore::parse(after.file, onDisk) || onDisk != after.store) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    const std::string body(reinterpret_cast<const char*>(data), size);

    w.restore();
    const Snapshot before = w.take();
    // Whatever the body, only a 200 may change anything.
    w.deliver(size % 2 ? 500 : 0, body);
    if (w.take() != before) __builtin_trap();

    std::string why;
    const std::optional<AdConfigReply> reply = parseAdConfigReply(body, why);
    if (reply && plainlyInvalid(body)) __builtin_trap();
    if (!reply && why.empty()) __builtin_trap();
    if (reply)
        for (const auto* list :
             {&reply->interstitialAdSequence, &reply->bannerAdSequence, &reply->rewardedAdSequence})
            if (*list && (*list)->size() > kMaxAdSequenceEntries) __builtin_trap();

    w.deliver(200, body);
    const Snapshot after = w.take();
    if (body.empty() || !reply) {
        if (after != before) __builtin_trap();
    } else {
        checkApplied(before, after, *reply);
    }
    return 0;
}
