#pragma once
#include "engine/core/Application.h"

/// The game's application object: the launch sequence, background and foreground.
class AppDelegate : public ck::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

/// Registers every scene of the game by its class name.
void registerGameScenes();
