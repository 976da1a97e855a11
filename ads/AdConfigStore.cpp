/*
 * Keeps the show counter and the three ad lists in memory in step with the settings store.
 * loadAdConfig fills memory from the store and seeds what is missing; applyAdConfig prepares the
 * new values aside, measures the store they would make, and only then changes both. Loading
 * appends to the lists, so they must be empty when it runs, as they are at process start and after
 * resetAdConfig. The globals have no lock, so callers must keep their use to one thread at a time.
 */
#include "ads/AdConfigStore.h"

#include "ads/AdConfigReply.h"
#include "ads/AdLog.h"
#include "ads/AdNetwork.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"

#include <map>
#include <utility>
#include <variant>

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

// Flushes on every call, which suits the seeding of defaults; applyAdConfig writes to the store
// directly so that it needs a single flush.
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

// `number` counts from 1 while the lists count from 0, hence the i + 1 at the callers.
std::string entryKey(const char* list, size_t number) {
    return std::string(list) + "_" + std::to_string(number);
}

/// Rebuilds one list from the store, or seeds the store with its defaults.
void loadList(const char* name, Names& list, const Names& defaults) {
    SettingsStore& s = SettingsStore::instance();
    const std::string counter = counterKey(name);
    // A counter below 1 counts as nothing stored. A list applied empty is stored with counter 0,
    // so the next load brings its defaults back and stores them.
    if (s.getInt(counter) < 1) {
        list.insert(list.end(), defaults.begin(), defaults.end());
        storeInt(counter, int(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            storeString(entryKey(name, i + 1), list[i]);
        return;
    }
    // The same limit the reply parser enforces, so a damaged counter in the store cannot make the
    // loop below read and append without a sensible bound.
    const int limit = int(kMaxAdSequenceEntries);
    if (s.getInt(counter) > limit)
        logf(LogLevel::Warning, kTag,
             "[%s] stored counter %d is beyond any configuration: reading the first %d entries",
             counter.c_str(), s.getInt(counter), limit);
    for (int i = 1; i <= s.getInt(counter) && i <= limit; ++i)
        list.push_back(s.getString(entryKey(name, size_t(i))));
}

using Writes = std::vector<std::pair<std::string, SettingsStore::Value>>;

/// What a reply writes, in the order it has always been written (the trace shows it).
Writes writesOf(int counter, const Names& banner, const Names& interstitial, const Names& reward) {
    // Each name and number is copied into the result, which lets applyAdConfig move its lists away
    // afterwards. A list that got shorter leaves its old higher-numbered entries in the store; the
    // new counter keeps loadList from reading them.
    Writes writes;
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

/// Whether the store, with `writes` made, still fits its file: measured before anything
/// changes, since a file past the cap is not written and every later flush of the run would
/// fail with it.
bool fitsInStore(const Writes& writes, std::string& why) {
    // Works on a copy of the stored values, where a write replaces the old value under its key.
    // Serializing the merged copy gives the real size; adding up the writes would count replaced
    // values twice.
    std::map<std::string, SettingsStore::Value> after = SettingsStore::instance().values();
    for (const auto& [key, value] : writes)
        after[key] = value;
    const size_t bytes = SettingsStore::serialize(after).size();
    if (bytes <= SettingsStore::kMaxFileBytes) return true;
    why = "the settings would grow to " + std::to_string(bytes) + " bytes, more than the " +
          std::to_string(SettingsStore::kMaxFileBytes) + " a settings file may hold";
    return false;
}

void logList(const char* label, const Names& list) {
    for (size_t i = 0; i < list.size(); ++i)
        logf(LogLevel::Debug, kTag, "%s %d : %s", label, int(i), printable(list[i]).c_str());
}

} // namespace

void loadAdConfig() {
    SettingsStore& s = SettingsStore::instance();
    // A timer applied as 0 or less is stored as it is and used for the rest of the run, but the
    // next load replaces it with 30.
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
    Names banner = reply.bannerAdSequence.value_or(bannerAdSequence);
    Names interstitial = reply.interstitialAdSequence.value_or(interstitialAdSequence);
    Names reward = reply.rewardedAdSequence.value_or(rewardAdSequence);
    const Writes writes = writesOf(counter, banner, interstitial, reward);
    // The last point that can refuse the reply; everything above it touches only locals, so
    // returning here leaves memory and store as they were.
    if (!fitsInStore(writes, why)) return false;

    AD_SHOW_COUNTER = counter;
    bannerAdSequence = std::move(banner);
    interstitialAdSequence = std::move(interstitial);
    rewardAdSequence = std::move(reward);
    SettingsStore& store = SettingsStore::instance();
    for (const auto& [key, value] : writes) {
        // writesOf puts only int and std::string in a value, so whatever is not an int can be read
        // as a string.
        if (const int* number = std::get_if<int>(&value))
            store.setInt(key, *number);
        else
            store.setString(key, std::get<std::string>(value));
    }
    store.flush();
    return true;
}

// Emptying the lists also prepares a later loadAdConfig, which would otherwise append the stored
// names to the old ones.
void resetAdConfig() {
    AD_SHOW_COUNTER = kDefaultShowCounter;
    bannerAdSequence.clear();
    interstitialAdSequence.clear();
    rewardAdSequence.clear();
}

// List entries are numbered from 0 here, one less than in their store keys.
void logAdConfig(bool withRewards) {
    logList("Banner Ad Sequence", bannerAdSequence);
    logList("Intertial Ad Sequence", interstitialAdSequence);
    if (withRewards) logList("Reward Ad Sequence", rewardAdSequence);
    logf(LogLevel::Debug, kTag, "AdCounter : %d", AD_SHOW_COUNTER);
}
