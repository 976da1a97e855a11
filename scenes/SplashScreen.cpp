/*
 * Shows a loading bar driven by the clock, not by real loading, while two named timers do the
 * work. At 1.0 s the bridge and the ad network are created; at 3.1 s gotoHome starts the ads and
 * replaces the scene. Moving either timer or the bar's duration means checking the other two.
 */
#include "scenes/SplashScreen.h"

#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "app/Layout.h"
#include "app/SceneFactory.h"
#include "bridge/CommanBridge.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "scenes/Main_Screen.h"

using namespace ck;

namespace {
constexpr const char* kBackground = "SP_Bg.png";
constexpr const char* kBarFrame = "SP_Loading_Back.png";
constexpr const char* kBar = "SP_Loading_Progress.png";
} // namespace

// gotoHome drops exactly this list from the texture cache, so a picture added to the splash
// belongs here too.
std::vector<std::string> SplashScreen::images() {
    return {kBackground, kBarFrame, kBar};
}

std::unique_ptr<Scene> SplashScreen::createScene() {
    return makeScene<SplashScreen>(SplashScreen_names::scene);
}

bool SplashScreen::init() {
    auto listener = std::make_unique<TouchListener>();
    // The splash reads touches into layer space like every scene, and ignores them.
    auto ignore = [this](const std::vector<Touch*>& touches) {
        (void)convertToNodeSpace(touches.front()->getLocation());
    };
    listener->onTouchesBegan = ignore;
    listener->onTouchesMoved = ignore;
    listener->onTouchesEnded = ignore;
    addEventListener(std::move(listener));

    auto bg = Sprite::create(kBackground);
    bg->setPosition(designPoint(568, 320));
    background = addChild(std::move(bg), 0, "background");

    auto frame = Sprite::create(kBarFrame);
    frame->setPosition(designPoint(578, 120));
    loadingBarFrame = addChild(std::move(frame), 10, "loadingBarFrame");

    auto bar = ProgressTimer::create(Sprite::create(kBar));
    // The midpoint at the left edge and a change rate in x alone make the bar grow from left to
    // right.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(0);
    bar->setPosition(designPoint(578, 120));
    bar->setScale(baseScale());
    progressBar = addChild(std::move(bar), 10, "progressBar");
    // Linear over 3 s, the bar would stand at 50 after 1.5 s and is full 0.1 s before gotoHome
    // runs.
    progressBar->runAction(progressFromTo(3.0, 0, 100));

    scheduleOnce(
        [] {
            CommanBridge::getInstance();
            AdNetwork::getInstance();
        },
        1.0, "createAdNetwork");
    scheduleOnce([this] { gotoHome(); }, 3.1, "gotoHome");

    addBannerBandMarker(this);
    return true;
}

void SplashScreen::gotoHome() {
    // Set-up comes before loading, and both before the scene that follows.
    AdNetwork::getInstance()->initAdKit();
    AdNetwork::getInstance()->loadAdKit();
    // Shown once a run: its pictures go with it instead of staying decoded for every game.
    TextureCache::instance().forget(images());
    Director::instance().replaceScene(Main_Screen::createScene());
}
