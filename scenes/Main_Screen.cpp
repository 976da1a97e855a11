/*
 * Builds the title screen and routes its taps and keys. init() places the title above the view and
 * the two buttons below it, leaves touch off, and sets timers that start the entrance and turn
 * touch on a second later. From then on a tap that hits something switches the touch listener off
 * again, and for the title and the sound button a timer brings it back. The back key is held off
 * in the same way after it asks for the exit dialog.
 */
#include "scenes/Main_Screen.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "app/Layout.h"
#include "app/SceneFactory.h"
#include "app/SoundSwitches.h"
#include "bridge/CommanBridge.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/SceneRegistry.h"
#include "engine/platform/Log.h"

using namespace ck;

namespace {
constexpr const char* kTag = "MAIN";
constexpr const char* kSoundOn = "mainscreen_soundon.png";
constexpr const char* kSoundOff = "mainscreen_soundof.png";
constexpr const char* kBackground = "mainscreen_bg.png";
constexpr const char* kTitle = "mainscreen_title.png";
constexpr const char* kPlay = "mainscreen_play.png";
} // namespace

// Both sound pictures are listed because a tap on the sound button swaps one for the other.
std::vector<std::string> Main_Screen::images() {
    return {kBackground, kTitle, kPlay, kSoundOn, kSoundOff, asset::kBannerBand};
}

std::unique_ptr<Scene> Main_Screen::createScene() {
    return makeScene<Main_Screen>(Main_Screen_names::scene);
}

bool Main_Screen::init() {
    scheduleOnce([this] { enableKeypad(); }, 1.0, "enableKeypad");

    auto keys = std::make_unique<KeyListener>();
    keys->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    keyboardListener = addEventListener(std::move(keys));

    auto touches = std::make_unique<TouchListener>();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t) { onTouchesBegan(t); };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& t) {
        (void)convertToNodeSpace(t.back()->getLocation());
    };
    touches->onTouchesEnded = touches->onTouchesMoved;
    touchListener = addEventListener(std::move(touches));
    // Touch stays off until the set_touch_on timer below fires, so no tap is taken while the
    // buttons still wait out of view.
    touchListener->setEnabled(false);

    // If the switch is off on entry, the track is not started and neither status is changed.
    if (isMusicOn) {
        audio().playBackgroundMusic(asset::kBackgroundMusic, true);
        setMusicStatus(1.0f);
        setSoundStatus(1.0f);
    }

    auto bg = Sprite::create(kBackground);
    bg->setPosition(designPoint(568, 320));
    bg->setScale(baseScale());
    background = addChild(std::move(bg), 0, "background");

    auto flakes = ParticleSnow::create();
    flakes->setPosition(designPoint(568, 640));
    flakes->setScale(baseScale());
    flakes->setSpeed(80);
    snow = addChild(std::move(flakes), 0, "snow");

    auto t = Sprite::create(kTitle);
    // The view is 640 design points high, so y 900 lies above it, and the buttons' y of -250 lies
    // below it. Entery_Effect brings all three in.
    t->setPosition(designPoint(852, 900));
    t->setScale(baseScale());
    title = addChild(std::move(t), 0, "title");

    auto play = Sprite::create(kPlay);
    play->setPosition(designPoint(568, -250));
    play->setScale(baseScale());
    playButton = addChild(std::move(play), 0, Main_Screen_names::playButton);

    auto sound = Sprite::create(kSoundOn);
    if (!isMusicOn) sound->setTexture(kSoundOff);
    sound->setPosition(designPoint(285, -250));
    sound->setScale(baseScale());
    soundButton = addChild(std::move(sound), 0, "soundButton");

    auto burst = ParticleSystem::create(asset::kCelebrationBurst);
    burst->setPosition(designPoint(525, 200));
    burst->setScale(baseScale());
    // Stopped at once so that nothing bursts on entry; the play tap starts it with resetSystem().
    burst->stopSystem();
    celebrationBurst = addChild(std::move(burst), 0, "celebrationBurst");

    scheduleOnce([this] { Entery_Effect(); }, 1.0, "Entery_Effect");
    scheduleOnce([this] { set_touch_on(); }, 1.0, "set_touch_on");

    addBannerBandMarker(this);
    return true;
}

void Main_Screen::Entery_Effect() {
    audio().playEffect("title.mp3");
    struct Entrance {
        Node* node;
        double moveSeconds;
        Vec2 rest;
    };
    // The move times differ, so the title arrives first, then play, then sound. The rest points
    // are design points and are converted in the loop.
    const Entrance entrances[] = {
        {title, 1.0, {852, 497}}, {playButton, 1.4, {562, 107}}, {soundButton, 1.8, {285, 89}}};
    for (const Entrance& e : entrances) {
        Vec2 rest = designPoint(e.rest.x, e.rest.y);
        // The whole sequence repeats, not just the hop and the sway. From the second round the
        // node already stands at its rest point, so the move acts as a pause. A round lasts 4.0 s
        // for the title (1.0 + 1.0 + 4 × 0.5), 4.4 s for play and 4.8 s for sound, so the three
        // drift out of step.
        e.node->runAction(repeatForever(
            sequence(easeBounceInOut(moveTo(e.moveSeconds, rest)), jumpTo(1.0, rest, 50, 2),
                     rotateTo(0.5, -10), rotateTo(0.5, 0), rotateTo(0.5, 10), rotateTo(0.5, 0))));
    }
}

void Main_Screen::set_touch_on() {
    touchListener->setEnabled(true);
}

void Main_Screen::enableKeypad() {
    keyboardListener->setEnabled(true);
}

// Shrinks the node and brings it back in 0.4 s, less than the shortest touch lock of 1 s, so one
// press ends before the next can begin. It changes scale alone, while the endless entrance action
// works on position and rotation, so both can run on one node.
void Main_Screen::pressAnimation(Node* node) {
    node->runAction(sequence(scaleTo(0.2, 0.9f * scaleX(), 0.9f * scaleY()),
                             scaleTo(0.2, 1.0f * scaleX(), 1.0f * scaleY())));
}

// Only the last touch of the batch counts. The boxes are tested where the moving sprites are at
// that moment, and the first hit wins, in the order title, sound, play.
void Main_Screen::onTouchesBegan(const std::vector<Touch*>& touches) {
    Vec2 p = convertToNodeSpace(touches.back()->getLocation());
    if (title->getBoundingBox().containsPoint(p)) {
        touchListener->setEnabled(false);
        audio().playEffect("title.mp3");
        scheduleOnce([this] { set_touch_on(); }, 2.0, "set_touch_on");
        pressAnimation(title);
    } else if (soundButton->getBoundingBox().containsPoint(p)) {
        touchListener->setEnabled(false);
        scheduleOnce([this] { set_touch_on(); }, 1.0, "set_touch_on");
        pressAnimation(soundButton);
        audio().playEffect(asset::kTapSound);
        // The switch is read before setMusicStatus() is called, so the picture and the new status
        // come from the same reading. Sound effects keep their own status.
        if (!isMusicOn) {
            soundButton->setTexture(kSoundOn);
            setMusicStatus(1.0f);
        } else {
            soundButton->setTexture(kSoundOff);
            setMusicStatus(0.0f);
        }
    } else if (playButton->getBoundingBox().containsPoint(p)) {
        // Unlike the other two branches, this one sets no timer to turn touch back on, so a second
        // tap cannot start another transition during the fade.
        touchListener->setEnabled(false);
        audio().playEffect("particle_sparkle.mp3");
        pressAnimation(playButton);
        celebrationBurst->resetSystem();
        std::unique_ptr<Scene> level =
            SceneRegistry::instance().create(Main_Screen_names::firstLevel);
        if (!level) {
            logf(LogLevel::Error, kTag, "play: no scene '%s' is registered",
                 Main_Screen_names::firstLevel);
            return;
        }
        Director::instance().replaceSceneWithFade(std::move(level), 0.5);
    }
}

void Main_Screen::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    CommanBridge::getInstance()->showExitDialog();
    // Keys rest for a second so that quick repeats of the back key do not ask for the dialog
    // again.
    keyboardListener->setEnabled(false);
    scheduleOnce([this] { enableKeypad(); }, 1.0, "enableKeypad");
}
