#include "ads/AdConfigStore.h"

#include "ads/AdConfigReply.h"
#include "ads/AdLog.h"
#include "ads/AdNetwork.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"

#include <utility>

using namespace ck;
using adlog::kTag;
using adlog::printable;

int AD_SHOW_COUNTER = 30;
std::vector<std::string> bannerAdSequence;
std::vector<std::string> interstitialAdSequence;
std::vector<std::string> rewardAdSequence;

namespace {

constexpr int kDefaultShowCounter = 30;
constexpr const char* kCounterKey = "AD_SHOW_COUNTER";
// The store's names of the lists.
constexpr const char* kBannerList = "bannerAdSequence";
constexpr const char* kInterstitialList = "intertialAdSequence";
constexpr const char* kRewardList = "rewardAdSequence";

using Names = std::vector<std::string>;

void storeInt(const std::string& key, int v) {
    SettingsStore& s = SettingsStore::instance();
    s.setInt(key, v);
    s.flush();
}

void storeString(const std::string& key, const std::string& v) {
    SettingsStore& s = SettingsStore::instance();
    s.setString(key, v);
    s.flush();
}

std::string counterKey(const char* list) {
    return std::string(list) + "_counter";
}

std::string entryKey(const char* list, size_t number) {
    return std::string(list) + "_" + std::to_string(number);
}

/// Rebuilds one list from the store, or seeds the store with its defaults.
void loadList(const char* name, Names& list, const Names& defaults) {
    SettingsStore& s = SettingsStore::instance();
    const std::string counter = counterKey(name);
    if (s.getInt(counter) < 1) {
        list.insert(list.end(), defaults.begin(), defaults.end());
        storeInt(counter, int(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            storeString(entryKey(name, i + 1), list[i]);
        return;
    }
    const int limit = int(kMaxAdSequenceEntries);
    if (s.getInt(counter) > limit)
        logf(LogLevel::Warning, kTag,
             "[%s] stored counter %d is beyond any configuration: reading the first %d entries",
             counter.c_str(), s.getInt(counter), limit);
    for (int i = 1; i <= s.getInt(counter) && i <= limit; ++i)
        list.push_back(s.getString(entryKey(name, size_t(i))));
}

/// What a reply writes, in the order it has always been written (the trace shows it).
std::vector<std::pair<std::string, SettingsStore::Value>>
writesOf(int counter, const Names& banner, const Names& interstitial, const Names& reward) {
    std::vector<std::pair<std::string, SettingsStore::Value>> writes;
    writes.emplace_back(kCounterKey, counter);
    writes.emplace_back(counterKey(kInterstitialList), int(interstitial.size()));
    writes.emplace_back(counterKey(kBannerList), int(banner.size()));
    writes.emplace_back(counterKey(kRewardList), int(reward.size()));
    for (auto [name, list] :
         {std::pair{kBannerList, &banner}, std::pair{kInterstitialList, &interstitial},
          std::pair{kRewardList, &reward}})
        for (size_t i = 0; i < list->size(); ++i)
            writes.emplace_back(entryKey(name, i + 1), (*list)[i]);
    return writes;
}

void logList(const char* label, const Names& list) {
    for (size_t i = 0; i < list.size(); ++i)
        logf(LogLevel::Debug, kTag, "%s %d : %s", label, int(i), printable(list[i]).c_str());
}

} // namespace

void loadAdConfig() {
    SettingsStore& s = SettingsStore::instance();
    if (s.getInt(kCounterKey) < 1) {
        AD_SHOW_COUNTER = kDefaultShowCounter;
        storeInt(kCounterKey, AD_SHOW_COUNTER);
    } else {
        AD_SHOW_COUNTER = s.getInt(kCounterKey);
    }
    loadList(kBannerList, bannerAdSequence, {"APPLOVIN", "ADMOB"});
    loadList(kInterstitialList, interstitialAdSequence, {"UNITY", "APPLOVIN", "ADMOB"});
    loadList(kRewardList, rewardAdSequence, {"UNITY", "APPLOVIN", "ADMOB"});
}

bool applyAdConfig(const AdConfigReply& reply, std::string& why) {
    // A list the reply leaves out stays as it is.
    const int counter = parseAdTimer(reply.adTimer);
    const Names& banner = reply.bannerAdSequence ? *reply.bannerAdSequence : bannerAdSequence;
    const Names& interstitial =
        reply.interstitialAdSequence ? *reply.interstitialAdSequence : interstitialAdSequence;
    const Names& reward = reply.rewardedAdSequence ? *reply.rewardedAdSequence : rewardAdSequence;
    auto writes = writesOf(counter, banner, interstitial, reward);

    // The store as it would be, measured before anything of it changes: a file past the cap
    // would not be written, and every later flush of the run would fail with it.
    SettingsStore& store = SettingsStore::instance();
    std::map<std::string, SettingsStore::Value> after = store.values();
    for (const auto& [key, value] : writes)
        after[key] = value;
    const size_t bytes = SettingsStore::serialize(after).size();
    if (bytes > SettingsStore::kMaxFileBytes) {
        why = "the settings would grow to " + std::to_string(bytes) + " bytes, more than the " +
              std::to_string(SettingsStore::kMaxFileBytes) + " a settings file may hold";
        return false;
    }

    Names newBanner = banner, newInterstitial = interstitial, newReward = reward;
    AD_SHOW_COUNTER = counter;
    bannerAdSequence = std::move(newBanner);
    interstitialAdSequence = std::move(newInterstitial);
    rewardAdSequence = std::move(newReward);
    for (const auto& [key, value] : writes)
        std::visit(
            [&store, &key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>)
                    store.setInt(key, v);
                else if constexpr (std::is_same_v<T, std::string>)
                    store.setString(key, v);
            },
            value);
    store.flush();
    return true;
}

void resetAdConfig() {
    AD_SHOW_COUNTER = kDefaultShowCounter;
    bannerAdSequence.clear();
    interstitialAdSequence.clear();
    rewardAdSequence.clear();
}

void logAdConfig(bool withRewards) {
    logList("Banner Ad Sequence", bannerAdSequence);
    logList("Intertial Ad Sequence", interstitialAdSequence);
    if (withRewards) logList("Reward Ad Sequence", rewardAdSequence);
    logf(LogLevel::Debug, kTag, "AdCounter : %d", AD_SHOW_COUNTER);
}
