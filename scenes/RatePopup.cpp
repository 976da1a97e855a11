/*
 * Builds the review prompt as one node tree and turns finger-down points into actions. A disabled,
 * dimmed menu item lies at the back; the panel is its child, and the title, close button, stars
 * and two action buttons are children of the panel, so the hit tests work in panel space. Both
 * action buttons start at scale 0 and chooseStars brings in one of them, so neither rating nor
 * contact can be reached before a star is picked.
 */
#include "scenes/RatePopup.h"

#include "app/Assets.h"
#include "app/GameState.h"
#include "bridge/CommanBridge.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "scenes/ParentalGate.h"

#include <new>
#include <string>

using namespace ck;

namespace {

constexpr const char* kBackground = "RP_BG.png";
constexpr const char* kBackPanel = "RP_Back_Panel.png";
constexpr const char* kTitle = "RP_Rate_Us.png";
constexpr const char* kCloseButton = "Rate_Close_Button.png";
constexpr const char* kStarOff = "RP_Star_Off.png";
constexpr const char* kStarOn = "RP_Star_On.png";
constexpr const char* kContactButton = "RP_Contect.png";
constexpr const char* kRateButton = "RP_Rate.png";
constexpr int kContactTag = 201;
constexpr int kRateTag = 202;
// 150 of 255 draws the picture at about 59 percent opacity.
constexpr uint8_t kBackgroundOpacity = 150;

std::unique_ptr<Sprite> faded(const char* image) {
    auto sprite = Sprite::create(image);
    sprite->setOpacity(kBackgroundOpacity);
    return sprite;
}

} // namespace

// Null covers a failed allocation as well as a failed init; in the second case the unique_ptr
// frees the half-built prompt.
std::unique_ptr<RatePopup> RatePopup::create() {
    std::unique_ptr<RatePopup> prompt(new (std::nothrow) RatePopup());
    if (!prompt || !prompt->init()) return nullptr;
    return prompt;
}

bool RatePopup::init() {
    if (!Layer::init()) return false;

    auto listener = std::make_unique<TouchListener>();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t) { onTouchesBegan(t); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t) { onTouchesMoved(t); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t) { onTouchesEnded(t); };
    addEventListener(std::move(listener));

    // The dimmed backdrop is a disabled menu item, so it takes no touch from the scene below.
    auto background = MenuItemImage::create(kBackground, kBackground, nullptr);
    // Each state gets a faded sprite of its own, because the item takes ownership of the one it is
    // given.
    background->setNormalImage(faded(kBackground));
    background->setSelectedImage(faded(kBackground));
    background->setScale(scaleX(), scaleY());
    // A square screen counts as landscape here and gets (568, 320).
    bool portrait = screenSize.width < screenSize.height;
    background->setPosition(portrait ? Vec2(320, 568) : Vec2(568, 320));
    background->setEnabled(false);
    auto backgroundMenu = Menu::create();
    backgroundMenu->setPosition(0, 0);
    backgroundItem = backgroundMenu->addItem(std::move(background));
    backgroundItem->setName("backgroundItem");
    menu = addChild(std::move(backgroundMenu), 0, "menu");

    // Set after the only early return, so an init that fails leaves the flag as it was.
    isReviewRunning = true;

    Size bg = backgroundItem->getContentSize();
    auto panel = Sprite::create(kBackPanel);
    panel->setPosition(bg.width / 2, bg.height / 2);
    panel->setScale(scaleX(), scaleY());
    backPanel = backgroundItem->addChild(std::move(panel), 0, "backPanel");
    Size panelSize = backPanel->getContentSize();

    auto heading = Sprite::create(kTitle);
    heading->setPosition(0.5f * panelSize.width, 0.83f * panelSize.height);
    title = backPanel->addChild(std::move(heading), 0, "title");

    auto close = Sprite::create(kCloseButton);
    close->setPosition(537, 368);
    closeButton = backPanel->addChild(std::move(close), 0, "closeButton");

    for (int i = 0; i < 5; ++i) {
        auto star = MenuItemImage::create(kStarOff, kStarOff, nullptr);
        star->setTag(101 + i);
        // For i = 0 to 4 the centres lie at x = 93, 192, 291, 390 and 489 in the panel's space.
        star->setPosition(93.0f + 99.0f * float(i), 0.55f * panelSize.height);
        stars[i] = backPanel->addChild(std::move(star), 0, "stars[" + std::to_string(i) + "]");
        Size starSize = stars[i]->getContentSize();
        auto glow = Sprite::create(kStarOn);
        glow->setPosition(0.5f * starSize.width, 0.49f * starSize.height);
        glow->setVisible(false);
        starGlows[i] =
            stars[i]->addChild(std::move(glow), 0, "starGlows[" + std::to_string(i) + "]");
    }

    // Both buttons can share one place because chooseStars puts one away at scale 0 whenever it
    // shows the other.
    Vec2 buttonPlace(0.5f * panelSize.width, 0.25f * panelSize.height);
    auto contact = MenuItemImage::create(kContactButton, kContactButton, nullptr);
    contact->setTag(kContactTag);
    contact->setScale(0);
    contact->setPosition(buttonPlace);
    contactButton = backPanel->addChild(std::move(contact), 0, "contactButton");

    auto rate = MenuItemImage::create(kRateButton, kRateButton, nullptr);
    rate->setTag(kRateTag);
    rate->setScale(0);
    rate->setPosition(buttonPlace);
    rateButton = backPanel->addChild(std::move(rate), 0, "rateButton");
    return true;
}

// The box is in the parent's space, so the point must already be converted to the panel's. A
// button still in its 0.6 s jelly refuses, which keeps a quick double tap from acting twice.
bool RatePopup::buttonHit(Node* button, Vec2 point) {
    Rect box = button->getBoundingBox();
    // A button at scale 0 is hidden: its empty box must not answer a touch exactly on its centre.
    if (box.size.width <= 0 || box.size.height <= 0) return false;
    return box.containsPoint(point) && button->runningActionCount() == 0;
}

void RatePopup::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty() || !touches.back()) return;
    // Only the last touch of the batch is tested; the others are passed over.
    Vec2 p = backPanel->convertToNodeSpace(touches.back()->getLocation());

    // The store page and the mail leave the game: a parent's gate first, then today's tap.
    if (buttonHit(contactButton, p)) {
        // Sound, squash and bridge call all wait inside the action. It holds a plain this, so the
        // prompt must still exist when the right answer comes.
        ParentalGate::guard("contact", [this] {
            audio().playEffect(asset::kTapSound);
            jellyEffect(contactButton);
            CommanBridge::getInstance()->contactUs();
        });
        return;
    }
    if (buttonHit(rateButton, p)) {
        ParentalGate::guard("rate", [this] {
            audio().playEffect(asset::kTapSound);
            jellyEffect(rateButton);
            CommanBridge::getInstance()->giveRate();
        });
        return;
    }
    // Closing stays inside the game and needs no gate. The removal comes last, and no member is
    // used after it.
    if (buttonHit(closeButton, p)) {
        audio().playEffect(asset::kTapSound);
        jellyEffect(closeButton);
        CommanBridge::getInstance()->Remove_ReviewPopUP();
        return;
    }
    for (int i = 1; i <= 5; ++i) {
        if (!stars[i - 1]->getBoundingBox().containsPoint(p)) continue;
        // Tapping the star that is already the choice changes nothing.
        if (i != selectedStars) chooseStars(i);
        return;
    }
}

// The count indexes starGlows, so it must not exceed 5. With 3, glows 0 to 2 light up and the
// contact button shows; with 4, glow 3 joins them and the rate button takes over.
void RatePopup::chooseStars(int count) {
    for (Sprite* glow : starGlows)
        glow->setVisible(false);
    for (int i = 0; i < count; ++i)
        starGlows[i]->setVisible(true);
    selectedStars = count;
    // The button put away stops its jelly animation, which would otherwise scale it back in.
    MenuItemImage* shown = count < 4 ? contactButton : rateButton;
    MenuItemImage* hidden = count < 4 ? rateButton : contactButton;
    hidden->stopAllActions();
    hidden->setScale(0);
    shown->setScale(1.0f);
}

// Everything is decided when the finger goes down, so moves and lifts have nothing to do.
void RatePopup::onTouchesMoved(const std::vector<Touch*>&) {}

void RatePopup::onTouchesEnded(const std::vector<Touch*>&) {}

void RatePopup::jellyEffect(Node* node) {
    float sx = scaleX(), sy = scaleY();
    node->runAction(sequence(scaleTo(0.2, 0.9f * sx, sy), scaleTo(0.2, sx, 0.9f * sy),
                             scaleTo(0.2, (sx + sy) / 2)));
}
