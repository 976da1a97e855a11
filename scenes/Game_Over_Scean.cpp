#include "scenes/Game_Over_Scean.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "app/Layout.h"
#include "app/PhotoFile.h"
#include "app/SceneFactory.h"
#include "bridge/CommanBridge.h"
#include "bridge/LinkNotOpened.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RunControl.h"
#include "engine/render/TextureCache.h"
#include "scenes/Main_Screen.h"
#include "scenes/ParentalGate.h"

using namespace ck;

std::unique_ptr<Scene> Game_Over_Scean::createScene() {
    return makeScene<Game_Over_Scean>(Game_Over_Scean_names::scene);
}

namespace {
constexpr const char* kBackground = "gameover_Bg.png";
} // namespace

std::vector<std::string> Game_Over_Scean::images() {
    return {kBackground, asset::kMoreApps, asset::kHomeButton, asset::kBannerBand};
}

bool Game_Over_Scean::init() {
    auto touches = std::make_unique<TouchListener>();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t) {
        onTouchBegan(convertToNodeSpace(t.front()->getLocation()));
    };
    touchListener = addEventListener(std::move(touches));
    auto keys = std::make_unique<KeyListener>();
    keys->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    keyboardListener = addEventListener(std::move(keys));

    auto bg = Sprite::create(kBackground);
    bg->setPosition(designPoint(568, 320));
    background = addChild(std::move(bg), 0, "background");

    auto flakes = ParticleSnow::create();
    flakes->setPosition(designPoint(320, 1200));
    flakes->setScale(baseScale());
    flakes->setSpeed(50);
    // Sky blue: white flakes vanish on this scene's cream wall.
    flakes->setColor({0x8F, 0xD3, 0xFF});
    // From above the top edge at this speed the first flake would need about 10 s to show;
    // the scene is seen for a few seconds, so it opens already snowing.
    flakes->prewarm();
    snow = addChild(std::move(flakes), 10, "snow");

    const std::string path = photoPath();
    // Level 5 emptied the cache before writing the photo, so this is the new file, decoded in
    // the background since it was written (or here and now if that has not finished).
    auto photo = Sprite::createWithTexture(TextureCache::instance().get(path), path);
    // Once a run: a photo that cannot be written fails the same way in every game.
    if (photo->getTexture()->isEmpty() && firstReportThisRun(path + "\nempty frame"))
        logf(LogLevel::Error, "GAMEOVER",
             "[%s] photo missing or unreadable: showing an empty frame", pathForLog(path).c_str());
    photo->setPosition(designPoint(939, 410));
    photo->setScale(0.6f);
    picture = addChild(std::move(photo), 0, "picture");

    auto more = Sprite::create(asset::kMoreApps);
    more->setPosition(designPoint(1050, 588));
    more->setScale(0.6f);
    moreAppsButton = addChild(std::move(more), 10, "moreAppsButton");

    auto home = Sprite::create(asset::kHomeButton);
    home->setPosition(designPoint(71, 588));
    homeButton = addChild(std::move(home), 10, Game_Over_Scean_names::homeButton);

    addBannerBandMarker(this);
    return true;
}

void Game_Over_Scean::onTouchBegan(Vec2 p) {
    if (isReviewRunning) return;
    if (homeButton->getBoundingBox().containsPoint(p)) {
        // A second tap within the half second restarts the wait: one transition only.
        stopAllActions();
        runAction(sequence(delay(0.5), call([] {
                               Director::instance().replaceSceneWithFade(Main_Screen::createScene(),
                                                                         0.5);
                           })));
    } else if (moreAppsButton->getBoundingBox().containsPoint(p)) {
        ParentalGate::guard("moreApps",
                            [] { LinkNotOpened::open(CommanBridge::developerPageLink()); });
    }
}

void Game_Over_Scean::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    if (!isReviewRunning) {
        Director::instance().replaceSceneWithFade(Main_Screen::createScene(), 0.5);
    } else {
        CommanBridge::getInstance()->Remove_ReviewPopUP();
    }
}
