#pragma once
#include "engine/core/Application.h"

/// The game's application object: the launch sequence, background and foreground, and the
/// two switches every screen uses for music and sound effects.
class AppDelegate : public ck::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// Music on when `on` is not 0: stores "isMusicOn", flushes, music volume 0.3 or 0.0.
    static void setMusicStatus(float on);
    /// Effects on when `on` is not 0: stores "isSoundOn", flushes, effects volume 1.0 or 0.0.
    static void setSoundStatus(float on);
};

/// Registers every scene of the game by its class name.
void registerGameScenes();
