#pragma once
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/ui/Menu.h"

#include <string>

/// The panel every level carries at its top-left: a settings button that fans out home,
/// sound (music and effects together) and share (a screenshot for the host's share sheet).
/// It also owns the back key during a level: back leads to the main screen.
class SettingPanel : public ck::Layer {
public:
    static std::unique_ptr<SettingPanel> create();
    bool init() override;

    void settingAction(ck::MenuItemImage* sender);
    void jellyEffect(ck::Node* node);
    void enablePanel();
    void disablePanel();
    void navigationLevel();
    void afterCaptured(bool succeeded, const std::string& path);
    void enableKeypad();

    ck::MenuItemImage* buttons[4] = {};
    ck::Menu* menu = nullptr;
    ck::KeyListener* keyboardListener = nullptr;
    int open = 0;

private:
    void onKeyReleased(ck::KeyCode key);
    void rearmEnablePanel(double seconds);
    /// The share itself: screenshot for the host's share sheet (after the parent's gate).
    void startShare(ck::MenuItemImage* sender);
};
