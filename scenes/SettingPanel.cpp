/*
 * Runs the in-level button row: init stacks four buttons on one spot with only the settings button
 * visible, and settingAction handles them by tag. Taps on the other three are held off by
 * disablePanel and let in again by a named timer, separately from whether the buttons are visible.
 * Sharing takes the longest path: the gate, startShare, the screen capture, then afterCaptured,
 * with isShareRunning refusing a second share meanwhile. Home and the back key both end in a fade
 * to the main screen.
 */
#include "scenes/SettingPanel.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "app/SoundSwitches.h"
#include "bridge/CommanBridge.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "scenes/Main_Screen.h"
#include "scenes/ParentalGate.h"

#include <cstdio>

using namespace ck;

namespace {
// The values follow the button indices: init tags button i with kSettings + i, so share, 104, is
// buttons[3]. Reordering one side means reordering the other.
enum Tag { kSettings = 101, kHome = 102, kSound = 103, kShare = 104 };

// The buttons must draw above every node of the level, so the whole menu carries the order.
void setGlobalZ(Node* node, float z) {
    // Only children present at the time of the call are reached. A picture set later needs another
    // call, as the sound button shows.
    node->setGlobalZOrder(z);
    for (Node* c : node->getChildren())
        setGlobalZ(c, z);
}

// File numbers start at 1: index 0 gives setting_1.png.
std::string buttonImage(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "setting_%d.png", index + 1);
    return name;
}
} // namespace

std::unique_ptr<SettingPanel> SettingPanel::create() {
    auto panel = std::make_unique<SettingPanel>();
    if (!panel->init()) return nullptr;
    return panel;
}

bool SettingPanel::init() {
    // The timer can be set before the listener exists, because it fires a second later, when
    // keyboardListener is filled in.
    scheduleOnce([this] { enableKeypad(); }, 1.0, "enableKeypad");
    auto keys = std::make_unique<KeyListener>();
    keys->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    keyboardListener = addEventListener(std::move(keys));
    open = 0;

    for (int i = 0; i < 4; ++i) {
        auto item = MenuItemImage::create(buttonImage(i), buttonImage(i),
                                          [this](MenuItemImage* sender) { settingAction(sender); });
        item->setTag(kSettings + i);
        item->setPosition(designPoint(384, 512));
        item->setScale(baseScale());
        item->setName(std::string("buttons[") + char('0' + i) + "]");
        if (i > 0) {
            item->setVisible(false);
            item->setEnabled(false);
        }
        // From here until the loop below the raw pointer is the sole owner, so nothing in between
        // may return early, and each button must be wrapped exactly once.
        buttons[i] = item.release(); // handed to the menu below, in the order 3, 2, 1, 0
    }
    auto m = Menu::create();
    for (int i = 3; i >= 0; --i)
        m->addItem(std::unique_ptr<MenuItemImage>(buttons[i]));
    m->setPosition(0, 0);
    menu = addChild(std::move(m), 0, "menu");
    setGlobalZ(menu, 100);

    // The picture has to match the saved state from the start, since a tap on sound goes by
    // isMusicOn and not by what is drawn.
    buttons[2]->setNormalImage(
        Sprite::create(isMusicOn ? asset::kSoundOnSetting : asset::kSoundOffSetting));
    setGlobalZ(buttons[2], 100);
    disablePanel();
    return true;
}

// Dropping the pending timer makes the latest request count. Opened at 0 s, closed at 0.3 s and
// reopened at 0.4 s, the buttons wake at 0.9 s; the first timer would have woken them at 0.5 s, in
// mid-slide.
void SettingPanel::rearmEnablePanel(double seconds) {
    unschedule("enablePanel");
    scheduleOnce([this] { enablePanel(); }, seconds, "enablePanel");
}

void SettingPanel::settingAction(MenuItemImage* sender) {
    switch (sender->getTag()) {
    case kSettings: {
        audio().playEffect(asset::kTapSound);
        jellyEffect(sender);
        Vec2 origin = buttons[0]->getPosition();
        if (open != 1) {
            audio().playEffect(asset::kTapSound);
            open = 1;
            disablePanel();
            rearmEnablePanel(0.5);
            // Button k travels k of its scaled widths in 0.1 * k seconds, so equally wide buttons
            // move at one speed. The last arrives after 0.3 s, before the 0.5 s timer lets taps
            // in.
            for (int k = 1; k <= 3; ++k) {
                float w = buttons[k]->getContentSize().width;
                buttons[k]->stopAllActions();
                buttons[k]->runAction(
                    sequence(show(), moveTo(0.1 * k, {origin.x + k * w * scaleX(), origin.y})));
            }
        } else {
            open = 0;
            disablePanel();
            for (int k = 1; k <= 3; ++k) {
                // Stopping first matters when the panel is closed during its opening: otherwise
                // two moves would pull the button different ways.
                buttons[k]->stopAllActions();
                buttons[k]->runAction(sequence(moveTo(0.1 * k, origin), hide()));
            }
        }
        break;
    }
    case kHome:
        audio().playEffect(asset::kTapSound);
        disablePanel();
        rearmEnablePanel(0.3);
        jellyEffect(sender);
        // Half a second lets the 0.3 s squash finish before the fade begins.
        scheduleOnce([this] { navigationLevel(); }, 0.5, "navigationLevel");
        break;
    case kSound:
        jellyEffect(sender);
        if (!isMusicOn) {
            sender->setNormalImage(Sprite::create(asset::kSoundOnSetting));
            setMusicStatus(1.0f);
            setSoundStatus(1.0f);
        } else {
            // Played before the sound status goes to 0, so that the tap that mutes can still be
            // heard.
            audio().playEffect(asset::kTapSound);
            sender->setNormalImage(Sprite::create(asset::kSoundOffSetting));
            setMusicStatus(0.0f);
            setSoundStatus(0.0f);
        }
        // The new picture does not carry the menu's draw order yet.
        setGlobalZ(sender, 100);
        disablePanel();
        rearmEnablePanel(0.3);
        break;
    case kShare:
        // The flag is set in startShare, not here, so a gate closed without an answer leaves
        // sharing available.
        if (isShareRunning) return;
        // Nothing of the share happens before a parent has answered: no squeeze undone, no
        // flag set, the panel as it was.
        ParentalGate::guard("share", [this, sender] { startShare(sender); });
        break;
    default:
        break;
    }
}

void SettingPanel::startShare(MenuItemImage* sender) {
    audio().playEffect(asset::kTapSound);
    jellyEffect(sender);
    disablePanel();
    rearmEnablePanel(0.3);
    CommanBridge::getInstance()->showLoadingBar();
    // The panel is hidden and the scene brought back to full height before the capture is
    // requested, so that the picture shows neither buttons nor squeeze. afterCaptured undoes both.
    setVisible(false);
    if (Scene* running = Director::instance().getRunningScene()) running->setScaleY(1.0f);
    Director::instance().captureScreen(
        [this](bool ok, const std::string& path) { afterCaptured(ok, path); }, asset::kShareFile);
    isShareRunning = true;
}

// The last step returns to baseScale, the scale init gave the buttons.
void SettingPanel::jellyEffect(Node* node) {
    node->runAction(sequence(scaleTo(0.1, 0.9f * scaleX(), 1.0f * scaleY()),
                             scaleTo(0.1, 1.0f * scaleX(), 0.9f * scaleY()),
                             scaleTo(0.1, 1.0f * baseScale())));
}

// The loop starts at 1: the settings button is left out here and in disablePanel, so the panel can
// be opened or closed at any moment.
void SettingPanel::enablePanel() {
    for (int i = 1; i <= 3; ++i)
        buttons[i]->setEnabled(true);
}

void SettingPanel::disablePanel() {
    for (int i = 1; i <= 3; ++i)
        buttons[i]->setEnabled(false);
}

void SettingPanel::navigationLevel() {
    audio().stopAllEffects();
    Director::instance().replaceSceneWithFade(Main_Screen::createScene(), 0.5);
}

// Only a ratio strictly between 0 and 1 squeezes the scene again: 0.9 sets the y scale to 0.9,
// while 0 or 1 leaves it alone. The running scene is looked up afresh, as it may have changed
// since the request. Of the two outcomes, only failure clears isShareRunning here.
void SettingPanel::afterCaptured(bool succeeded, const std::string& path) {
    float ratio = SettingsStore::instance().getFloat("AdScaleRatio");
    auto restoreSqueeze = [ratio] {
        Scene* running = Director::instance().getRunningScene();
        if (running && ratio > 0.0f && ratio < 1.0f) running->setScaleY(ratio);
    };
    if (!succeeded) {
        // Without recovery a failed capture would leave the panel hidden, the scene unsqueezed
        // and sharing blocked for the rest of the run.
        logf(LogLevel::Error, "SHARE", "screen capture into %s failed", path.c_str());
        restoreSqueeze();
        setVisible(true);
        isShareRunning = false;
        return;
    }
    logf(LogLevel::Debug, "SHARE", " screen shot%s", path.c_str());
    CommanBridge::getInstance()->openShareSheet(path.c_str());
    restoreSqueeze();
    setVisible(true);
}

void SettingPanel::enableKeypad() {
    keyboardListener->setEnabled(true);
}

void SettingPanel::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    // Switched off first, so a second back during the 0.5 s fade does not start another scene
    // change.
    keyboardListener->setEnabled(false);
    Director::instance().replaceSceneWithFade(Main_Screen::createScene(), 0.5);
}
