#include "game/AppDelegate.h"

#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "app/Layout.h"
#include "app/Preload.h"
#include "app/SoundSwitches.h"
#include "bridge/CommanBridge.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "scenes/Main_Screen.h"
#include "scenes/RatePopup.h"
#include "scenes/SplashScreen.h"

#include <memory>

using namespace ck;

namespace {
std::unique_ptr<AppDelegate> g_app;

void storeBool(const char* key, bool v) {
    SettingsStore::instance().setBool(key, v);
    SettingsStore::instance().flush();
}
void storeInt(const char* key, int v) {
    SettingsStore::instance().setInt(key, v);
    SettingsStore::instance().flush();
}
} // namespace

namespace ck {
void gameStartupEntry() {
    logMessage(LogLevel::Debug, "main", "cupcake kitchen library started");
    registerGameScenes();
    CommanBridge::setReviewPromptMaker(
        []() -> std::unique_ptr<Node> { return RatePopup::create(); });
    g_app = std::make_unique<AppDelegate>();
}

std::vector<std::string> gameFirstImages() {
    return SplashScreen::images();
}

void gameShutdown() {
    g_app.reset();
    // The ad layer lives for the process; a run inside a longer process (tests) ends it here.
    AdNetwork::destroyInstance();
    resetGameState();
}
} // namespace ck

AppDelegate::~AppDelegate() {
    audio().end();
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director& director = Director::instance();
    CurscreenSize = director.frameSize();
    director.setAnimationInterval(1.0 / 60);
    screenSize = Size(1136, 640);
    director.setDesignResolutionSize(screenSize);
    director.setReplaceHook(applyBannerSqueeze);

    SettingsStore& store = SettingsStore::instance();
    store.setFloat("AdScaleRatio", 1.0f);
    store.flush();
    // The first run's defaults, in the order they are written. A run killed part-way leaves
    // the flag set and later keys missing; each later launch writes any that are missing.
    const bool firstRun = !store.getBool("isGameLaunchFirstTime");
    auto boolDefault = [&](const char* key, bool v) {
        if (firstRun || !store.has(key)) storeBool(key, v);
    };
    auto intDefault = [&](const char* key, int v) {
        if (firstRun || !store.has(key)) storeInt(key, v);
    };
    boolDefault("isGameLaunchFirstTime", true);
    boolDefault("isMusicOn", true);
    boolDefault("isSoundOn", true);
    intDefault("isReviewCancle", 0);
    intDefault("BestScore", 0);
    intDefault("Total_Chips", 200);
    intDefault("Prv_Day", 0);
    intDefault("Start_Day", 0);
    if (store.getInt("isReviewCancle") == 2) storeInt("isReviewCancle", 0);

    isMusicOn = store.getBool("isMusicOn");
    setMusicStatus(isMusicOn ? 1.0f : 0.0f);
    isSoundOn = store.getBool("isSoundOn");
    setSoundStatus(isSoundOn ? 1.0f : 0.0f);

    // The splash's pictures decode side by side while it is built (it waits for them rather
    // than decoding them one after another); the main screen comes 3.1 s from now: its
    // pictures next.
    std::vector<std::string> first = gameFirstImages();
    for (const std::string& image : Main_Screen::images())
        first.push_back(image);
    preloadGameImages(first);
    director.runWithScene(SplashScreen::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::instance().stopAnimation();
    audio().pauseBackgroundMusic();
    audio().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::instance().startAnimation();
    audio().resumeBackgroundMusic();
    audio().resumeAllEffects();
}
