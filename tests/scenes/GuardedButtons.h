// The buttons the parent's gate stands before, and how a test brings each up and taps it.
#pragma once
#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "bridge/BridgeTestSupport.h"
#include "bridge/CommanBridge.h"
#include "scenes/RatePopup.h"
#include "bridge/RecordingHost.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/SettingPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace gatetest {

using bridgetest::ScriptedPlatform;
using ck::GameHarness;
using ck::RecordingHost;
using ck::Vec2;

/// One guarded button: how to bring it up and tap it, whether its action ran, and the scene
/// state the gate must leave as it found it.
struct Guarded {
    // ParentalGate tests look an entry up by this string, so a renamed entry must be renamed in
    // its callers too.
    const char* name;  // the trace's `guards`
    const char* scene; // where the run starts
    std::function<void(GameHarness&)> prepare;
    // Runs after `prepare` and relies on it: the rate and contact taps dereference the prompt
    // without a null check.
    std::function<void(GameHarness&)> tap;
    // Reads traces the action leaves behind, either a URL the platform was asked to open or a
    // share call or flag, so it can be asked again later in the run.
    std::function<bool(GameHarness&, ScriptedPlatform&, RecordingHost&)> acted;
    // Two of these strings, taken before and after the gate, can be compared whole; a change in
    // one printed value shows as a difference.
    std::function<std::string(GameHarness&)> state;
    /// The button is not under one of the gate's own (the prompt's buttons are).
    bool clearOfGate = false;
};

// Looks the panel up afresh in the running game. The callers here dereference the result at once,
// so they belong in scenes that have a settings panel.
inline SettingPanel* panelOf(GameHarness& g) {
    return g.findAs<SettingPanel>("settingsPanel");
}

// A button's position is relative to the panel, so adding the panel's own position gives the point
// to tap. The sum leaves out scale, and `k` must be a valid index into the panel's buttons.
inline void tapPanelButton(GameHarness& g, int k) {
    SettingPanel* panel = panelOf(g);
    Vec2 p = panel->buttons[k]->getPosition() + panel->getPosition();
    g.tap(p.x, p.y);
    g.step();
}

// The cast gives null both when no child has that name and when the child is of another type,
// which promptState uses to report "no prompt".
inline RatePopup* promptOf(GameHarness& g) {
    return dynamic_cast<RatePopup*>(g.scene()->getChildByName("RatePopup"));
}

// `stars` counts from 1, so 5 taps `stars[4]` and 0 would index before the start. The ASSERT
// leaves just this helper: a caller carries on even when no prompt came up.
inline void showPrompt(GameHarness& g, int stars) {
    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    RatePopup* p = promptOf(g);
    ASSERT_NE(p, nullptr);
    bridgetest::tapNode(g, p->stars[stars - 1]);
    g.advance(0.1);
}

// Puts both button scales into the string, since the star rating decides which of the two is
// shown. std::to_string prints floats with six decimals, so a scale of 1 reads "1.000000" and
// smaller differences are lost.
inline std::string promptState(GameHarness& g) {
    RatePopup* p = promptOf(g);
    if (!p) return "no prompt";
    return "stars " + std::to_string(p->selectedStars) + " rate " +
           std::to_string(p->rateButton->getScaleX()) + " contact " +
           std::to_string(p->contactButton->getScaleX()) + " reviewing " +
           std::to_string(isReviewRunning);
}

// Matches the whole URL anywhere in the platform's list, so an earlier opening of the same link
// counts as well. A run needs its own fresh platform for the answer to mean this tap.
inline bool opened(const ScriptedPlatform& platform, const std::string& url) {
    return std::count(platform.urls.begin(), platform.urls.end(), url) > 0;
}

// Built once on first use and handed out by reference, so a caller may hold a reference to an
// entry for as long as the tests run. The values follow the field order of Guarded; rate and
// contact omit the last one and keep `clearOfGate` false.
inline const std::vector<Guarded>& guardedButtons() {
    static const std::vector<Guarded> all = {
        {"moreApps", "Main_Screen",
         [](GameHarness& g) {
             // The fade takes 0.5 s and 0.6 s are played, so the tap that follows lands on the end
             // scene and not in the transition.
             ck::Director::instance().replaceSceneWithFade(Game_Over_Scean::createScene(), 0.5);
             g.advance(0.6);
         },
         [](GameHarness& g) { g.tap(1050, 588); },
         [](GameHarness&, ScriptedPlatform& p, RecordingHost&) {
             return opened(p, CommanBridge::developerPageLink());
         },
         [](GameHarness& g) { return g.sceneName(); }, true},
        {"rate", "level_2", [](GameHarness& g) { showPrompt(g, 5); },
         [](GameHarness& g) { bridgetest::tapNode(g, promptOf(g)->rateButton); },
         [](GameHarness&, ScriptedPlatform& p, RecordingHost&) {
             return opened(p, CommanBridge::appPageLink());
         },
         promptState},
        {"contact", "level_2", [](GameHarness& g) { showPrompt(g, 2); },
         [](GameHarness& g) { bridgetest::tapNode(g, promptOf(g)->contactButton); },
         [](GameHarness&, ScriptedPlatform& p, RecordingHost&) {
             return opened(p, CommanBridge::reviewMailLink());
         },
         promptState},
        {"share", "level_1",
         [](GameHarness& g) {
             // Squeezed by a banner: a share undoes the squeeze for its picture.
             ck::SettingsStore::instance().setFloat("AdScaleRatio", 0.9f);
             // The scene gets the same 0.9 as the stored ratio. `state` prints it as "0.900000",
             // so a share that undid the squeeze before the gate was passed would show up as
             // another scaleY.
             g.scene()->setScaleY(0.9f);
             // Button 0 has to be tapped first to bring the share button, number 3, within reach;
             // the 0.55 s after it let the panel settle.
             tapPanelButton(g, 0);
             g.advance(0.55);
         },
         [](GameHarness& g) { tapPanelButton(g, 3); },
         [](GameHarness&, ScriptedPlatform&, RecordingHost& h) {
             // Either sign is enough. `isShareRunning` is a global that outlives the game, so a
             // test must clear it before the next run or this would answer true at once.
             return h.callCount("showLoadingBar") > 0 || isShareRunning;
         },
         [](GameHarness& g) {
             SettingPanel* p = panelOf(g);
             std::string s = "open " + std::to_string(p->open) + " visible " +
                             std::to_string(p->isVisible()) + " sharing " +
                             std::to_string(isShareRunning) + " scaleY " +
                             std::to_string(g.scene()->getScaleY());
             // Adds, for example, " b1on b2on b3off". Button 0, which works the panel itself, is
             // left out.
             for (int k = 1; k <= 3; ++k)
                 s += " b" + std::to_string(k) + (p->buttons[k]->isEnabled() ? "on" : "off");
             return s;
         },
         true},
    };
    return all;
}

// Gives the digits in the order they are typed, highest first: 42 becomes {4, 2} and 0 becomes
// {0}. `n` must not be negative, as the minus sign would come out as the "digit" -3.
inline std::vector<int> digitsOf(int n) {
    std::vector<int> out;
    for (char ch : std::to_string(n))
        out.push_back(ch - '0');
    return out;
}

// The digit keys come first, so the index of a digit key equals its digit; the erase key is at 10
// and the enter key at 11.
inline std::vector<std::string> keyNames() {
    std::vector<std::string> out;
    for (int d = 0; d <= 9; ++d)
        out.push_back("gateKey" + std::to_string(d));
    out.push_back("gateErase");
    out.push_back("gateEnter");
    return out;
}

} // namespace gatetest
