/*
 * Each override logs its call as one text line, then answers from what the test has set. AdMob
 * cache requests queue their answers until deliver() hands them to the current listener.
 */
#include "support/ScriptedAdKit.h"

#include <algorithm>

namespace ck {

void ScriptedAdKit::setAdMobListener(AdMobListener* listener) {
    calls.push_back("admob.listener");
    AdKit::setAdMobListener(listener);
}

void ScriptedAdKit::setUnityAdsListener(UnityAdsListener* listener) {
    calls.push_back("unity.listener");
    AdKit::setUnityAdsListener(listener);
}

void ScriptedAdKit::cacheAdMob(const std::string& name) {
    calls.push_back("admob.cache " + name);
    auto it = cacheAnswers.find(name);
    // The answer is fixed at request time; changing cacheAnswers later leaves queued ones alone.
    if (it != cacheAnswers.end() && it->second != Answer::None)
        m_pending.emplace_back(name, it->second);
}

bool ScriptedAdKit::isAdMobAvailable(const std::string& name) {
    calls.push_back("admob.available " + name);
    return adMobAvailable.count(name) != 0;
}

int ScriptedAdKit::adMobBannerHeightInPixels(const std::string& name) {
    calls.push_back("admob.bannerHeight " + name);
    return bannerHeight;
}

bool ScriptedAdKit::isUnityAdsReady(const std::string& placement) {
    calls.push_back("unity.ready " + placement);
    return unityReady.count(placement) != 0;
}

int ScriptedAdKit::deliver() {
    // Taking the queue first lets a listener call cacheAdMob() again: that answer waits for the
    // next deliver().
    auto answers = std::move(m_pending);
    m_pending.clear();
    for (const auto& [name, answer] : answers) {
        AdMobListener* l = adMobListener();
        if (!l) continue;
        if (answer == Answer::Receive)
            l->adViewDidReceiveAd(name);
        else
            l->adViewDidFailToReceiveAdWithError(name, "no fill");
    }
    // Includes answers dropped because no listener was set.
    return int(answers.size());
}

int ScriptedAdKit::count(const std::string& call) const {
    // Matches whole entries: "admob.cache" does not count "admob.cache home".
    return int(std::count(calls.begin(), calls.end(), call));
}

} // namespace ck
