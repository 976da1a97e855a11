#include "levels/level_5.h"

#include "ads/AdNetwork.h"
#include "app/Assets.h"
#include "app/GameState.h"
#include "app/PhotoFile.h"
#include "app/Preload.h"
#include "app/SceneFactory.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/RenderTexture.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/SettingPanel.h"

#include <cstdio>

using namespace ck;

namespace {
// The drop circle over the glass.
const Vec2 kGlassCircle{520, 405};

constexpr int kPhotoWidth = 1136;
constexpr int kPhotoHeight = 640;

const Vec2 kGlassPoints[level_5::kLayers] = {{568, 282}, {571, 300}, {556, 310}, {572, 320},
                                             {568, 340}, {553, 360}, {572, 370}, {568, 400},
                                             {568, 395}, {572, 450}};
// One column of four places. Toppings 5 to 8 reuse them on the second page.
const Vec2 kSlots[4] = {{930, 490}, {930, 390}, {930, 290}, {930, 190}};
// The glass and its layers stand this far (raw) to the lower left of their table points.
constexpr float kGlassShiftX = 25;
constexpr float kGlassShiftY = 35;

} // namespace

std::unique_ptr<Scene> level_5::createScene() {
    return makeScene<level_5>(level_5_names::scene);
}

// Layers 1, 2 and 5 give 0 because they are poured, not picked. A non-zero count must be at least
// 4, since the first page of item_Show uses toppings 1 to 4 without a null check.
int level_5::toppingCount(int g) {
    switch (g) {
    case 3:
    case 6:
    case 9:
    case 10:
        return 8;
    case 4:
    case 7:
    case 8:
        return 6;
    default:
        return 0;
    }
}

Sprite* level_5::topping(int g, int j) const {
    // This also guards the layer number: one outside the switch, such as 0 or 11, has a count of 0
    // and gives null before the array is indexed.
    if (j < 1 || j > toppingCount(g)) return nullptr;
    return panelItems[g - 1][j - 1];
}

bool level_5::init() {
    createTouchListener();

    addBackgroundAndItemPanel();
    stepButton = addSprite("Next_Last.png", {950, 45}, 0, level_5_names::stepButton);
    stepButton->setVisible(false);
    stepButton->runAction(pulseForever());
    showButton = addSprite("Show_btn.png", {950, 45}, 0, level_5_names::showButton);
    showButton->setVisible(false);
    showButton->runAction(pulseForever());
    pageButton = addSprite("btn_next_sub.png", {1734, 425}, 0, level_5_names::pageButton);
    pageButton->runAction(pulseForever());

    dish = addSprite("drop_Dish.png", {-280, 216}, 0, level_5_names::dish);
    // The pieces lie where chance puts them inside the dish (raw points in its own space).
    for (int n = 1; n <= kPieces; ++n) {
        for (Sprite** pieces : {piecesA, piecesB}) {
            char image[32];
            std::snprintf(image, sizeof image, "cake_Drop_%d.png", n);
            auto piece = Sprite::create(image);
            float x = float(randomInt(55, 230));
            float y = float(randomInt(38, 103));
            piece->setPosition(x, y);
            pieces[n - 1] = dish->addChild(
                std::move(piece), 0, indexed(pieces == piecesA ? "piecesA" : "piecesB", n - 1));
        }
    }
    auto rim = Sprite::create("Dish_up.png");
    rim->setPosition(152, 73);
    dishRim = dish->addChild(std::move(rim), 0, "dishRim");

    bowl = addSprite("cream_bowl_down.png", {-285, 251}, 0, level_5_names::bowl);
    creamStream = addSprite("Cream_Drop_4.png", {508, 322}, 11, "creamStream");
    creamStream->setVisible(false);
    auto cream = Sprite::create("Cream_Bowl.png");
    cream->setPosition(109, 63);
    bowlCream = bowl->addChild(std::move(cream), 0, "bowlCream");
    auto bowlUp = Sprite::create("cream_bowl_up.png");
    bowlUp->setPosition(107, 59);
    bowlRim = bowl->addChild(std::move(bowlUp), 0, "bowlRim");

    addSettingsPanel();
    addHintHand(20);
    addHintCircle(kGlassCircle);
    addCelebrationBurst();

    Vec2 glassPoint = designPoint(568, 280) - Vec2(kGlassShiftX, 0);
    glassFront = addSprite("glass_Up.png", {0, 0}, 12, "glassFront");
    glassFront->setPosition(glassPoint);
    for (int n = 1; n <= kLayers; ++n) {
        Vec2 t = kGlassPoints[n - 1];
        glassPoints[n - 1] = designPoint(t) - Vec2(kGlassShiftX, kGlassShiftY);
        char image[32];
        std::snprintf(image, sizeof image, "Glass_tiem_%d.png", n);
        Sprite* layer =
            addSprite(image, {0, 0}, 11, indexed("glassLayers", n - 1), n == 1 ? 0.0f : 1.0f);
        layer->setPosition(glassPoints[n - 1]);
        layer->setVisible(false);
        glassLayers[n - 1] = layer;
    }
    glassLayers[1]->setTexture("Level_5_Choco_ani_1.png");
    glassBack = addSprite("glass_Back.png", {0, 0}, 10, "glassBack");
    glassBack->setPosition(glassPoint);
    subPanel = addSprite("sub_Panel_.png", {1888, 380}, 10, "subPanel");

    for (int s = 0; s < 4; ++s)
        itemSlots[s] = designPoint(kSlots[s]);
    for (int g = 1; g <= kLayers; ++g) {
        for (int j = 1; j <= toppingCount(g); ++j) {
            char image[32];
            std::snprintf(image, sizeof image, "penal_item_%d_%d.png", g, j);
            auto t = Sprite::create(image);
            t->setPosition(itemSlots[(j - 1) % 4]);
            t->setScale(0);
            t->setVisible(false);
            panelItems[g - 1][j - 1] =
                addChild(std::move(t), 10, indexed(indexed("panelItems", g - 1), j - 1));
        }
    }
    photoButton = addSprite(asset::kNextButton, {1958, 594}, 12, level_5_names::photoButton);
    // The button keeps the shared next picture; a camera of the same size covers its arrow.
    const Size button = photoButton->getContentSize();
    photoCamera =
        addChildSprite(photoButton, level_5_names::photoCameraImage,
                       {button.width / 2, button.height / 2}, 1, level_5_names::photoCamera);

    glassStep = 1;
    goToStep(HintPath::Dish);
    finishSetUp();
    return true;
}

// --- Stages ---------------------------------------------------------------------------------

void level_5::first_effect() {
    hintAfter(1.0);
    // The order of stages is dish, bowl, toppings for 3 and 4, dish again at 5, then toppings from
    // 6 on.
    if (glassStep == 1 || glassStep == 5) {
        stepButton->setVisible(false);
        // At step 5 the panel and the toppings of layer 4 are still out and must be cleared before
        // the dish slides in. At step 1 there is nothing to clear.
        takeToppingsOutOfPlay();
        placePanelOffScreen();
        dish->runAction(moveTo(0.5, designPoint(180, 216)));
    } else if (glassStep == 2) {
        bowl->runAction(moveTo(0.5, designPoint(185, 251)));
    } else {
        penal_Effect();
    }
}

void level_5::hint_action() {
    if (holding()) return;
    hintHand->stopAllActions();
    if (!strictRecipe()) {
        // What the hand shows can be done at once.
        touch_true();
        guide();
        return;
    }
    later("touch_true", 1.0, [this] { touch_true(); });
    const Vec2 glass{527, 280};
    switch (step()) {
    case HintPath::Dish:
        hintLoop({200, 190}, {200, 190}, glass);
        break;
    case HintPath::Bowl:
        hintLoop({200, 240}, {200, 240}, glass);
        break;
    case HintPath::None:
        hintHand->setVisible(false);
        break;
    }
}

void level_5::guide() {
    if (finalView) {
        hintTap(photoButton->getPosition());
        return;
    }
    if (glassStep == 1 || glassStep == 5 || glassStep == 2) {
        // Every cake-piece pour and the cream: from the dish or bowl into the glass.
        hintCircle->setPosition(designPoint(kGlassCircle));
        Vec2 start = glassStep == 2 ? Vec2{200, 240} : Vec2{200, 190};
        hintLoop(start, start, kGlassCircle, true);
        return;
    }
    // A topping layer: the button on to the next layer once one is chosen, else a topping.
    for (Sprite* button : {showButton, stepButton}) {
        if (button->isVisible()) {
            hintTap(button->getPosition());
            return;
        }
    }
    for (int j = 1; j <= toppingCount(glassStep); ++j) {
        Sprite* t = topping(glassStep, j);
        if (t && t->isVisible()) {
            hintTap(t->getPosition());
            return;
        }
    }
    // The panel is still coming in: where its first topping will show.
    if (toppingCount(glassStep) > 0) hintTap(itemSlots[0]);
}

void level_5::milk_Sound() {
    audio().playEffect("Pouring Drink.mp3");
}

void level_5::drop_sound() {
    audio().playEffect("fold_1.mp3");
}

// Uses a plain delay on the background as a timer: touches are ignored for as long as it runs. A
// new call replaces the old one, even if it is shorter. Any other action run on the background
// would block touches too.
void level_5::lockBackground(double seconds) {
    background->stopAllActions();
    background->runAction(delay(seconds));
}

bool level_5::backgroundLocked() const {
    return background->runningActionCount() > 0;
}

// --- Touches --------------------------------------------------------------------------------

void level_5::onTouchBegan(Vec2 p) {
    if (isReviewRunning || backgroundLocked()) return;
    // The circle may have pointed at a topping or a button: a pour goes into the glass.
    auto circleOnGlass = [this] {
        if (!strictRecipe()) hintCircle->setPosition(designPoint(kGlassCircle));
    };
    if (hits(dish, p) && !touchLock && dish->isVisible()) {
        circleOnGlass();
        pick(Held::Dish);
    } else if (hits(bowl, p) && !touchLock && bowl->isVisible()) {
        circleOnGlass();
        pick(Held::Bowl);
    } else if (hits(stepButton, p) && stepButton->isVisible()) {
        tapStepButton();
    } else if (hits(showButton, p) && showButton->isVisible()) {
        tapShowButton();
    } else if (hits(photoButton, p) && photoButton->isVisible()) {
        tapPhotoButton();
    } else if (hits(pageButton, p) && !touchLock && pageButton->isVisible()) {
        tapPageButton();
    } else {
        tapTopping(p);
    }
}

void level_5::onTouchMoved(Vec2 p) {
    if (isReviewRunning || backgroundLocked()) return;
    if (heldItem() != Held::Dish && heldItem() != Held::Bowl) return;
    Sprite* carried = heldItem() == Held::Dish ? dish : bowl;
    carried->setPosition(p);
    carried->setLocalZOrder(15);
    if (!reachesCircle(p)) return;
    if (heldItem() == Held::Dish)
        pourDish();
    else
        pourBowl();
}

void level_5::onTouchEnded(Vec2) {
    if (isReviewRunning) return;
    if (heldItem() == Held::Dish) {
        hintCircle->setVisible(false);
        dish->setPosition(designPoint(180, 216));
        letGo();
        hintAfter(0.5);
    } else if (heldItem() == Held::Bowl) {
        hintCircle->setVisible(false);
        bowl->setPosition(designPoint(185, 251));
        letGo();
        hintAfter(0.5);
    }
}

// --- Pours ----------------------------------------------------------------------------------

void level_5::pourDish() {
    dish->setLocalZOrder(15);
    hintCircle->setVisible(false);
    letGo();
    // As far over as the dish can tip and stay on screen, its rim just inside the glass's mouth.
    dish->runAction(
        pour({473, 491}, 68, 2.0, {-280, 510}, call([this] { dish->setLocalZOrder(1); })));
    if (glassStep >= 1 && glassStep <= kLayers)
        glassLayers[glassStep - 1]->runAction(
            sequence(delay(1.2), show(), scaleTo(2.0, 1.0f * baseScale())));
    later("partical_reset", 3.0, [this] { partical_reset(); });
    // Targets in the dish's own space: the pieces slide down the tilted dish and out of it.
    Sprite** pieces = glassStep == 1 ? piecesA : piecesB;
    for (int n = 1; n <= kPieces; ++n)
        pieces[n - 1]->runAction(sequence(delay(0.8), delay(n * 0.1),
                                          call([this] { drop_sound(); }), moveTo(0.2, {273, 77}),
                                          moveTo(0.3, {391, -10}), hide()));
    if (glassStep == 1) goToStep(HintPath::Bowl);
    ++glassStep;
    celebrationBurst->setPosition(glassFront->getPosition());
    hintAfter(4.5);
    later("first_effect", 4.0, [this] { first_effect(); });
    lockBackground(4.5);
}

void level_5::pourBowl() {
    bowl->setLocalZOrder(10);
    hintCircle->setVisible(false);
    letGo();
    // Its opening to the glass, its lip on the stream.
    bowl->runAction(pour({435, 468}, 75, 2.7, {-530, 440}));
    ++glassStep;
    goToStep(HintPath::None);
    later("milk_Sound", 1.2, [this] { milk_Sound(); });
    later("first_effect", 3.0, [this] { first_effect(); });
    creamStream->stopAllActions();
    celebrationBurst->setPosition(designPoint(510, 270));
    later("partical_reset", 3.0, [this] { partical_reset(); });
    runStream(creamStream, frames("Cream_Drop_%d.png", 1, 4));
    bowlCream->runAction(sequence(delay(0.8), show(), scaleTo(2.0, 0.0f)));
    glassLayers[1]->stopAllActions();
    glassLayers[1]->runAction(
        sequence(delay(0.8), show(), animate(frames("Level_5_Choco_ani_%d.png", 1, 6), 0.4)));
    lockBackground(3.0);
}

// --- Topping panel --------------------------------------------------------------------------

void level_5::takeToppingsOutOfPlay() {
    for (auto& group : panelItems) {
        for (Sprite* t : group) {
            // Layers with fewer toppings than the array has room for leave empty entries.
            if (!t) continue;
            // A grow still running from the last showing would bring it back to full size.
            t->stopAllActions();
            // Scale 0 is the starting point for the grow in item_Show, and being invisible keeps
            // tapTopping from picking it.
            t->setScale(0);
            t->setVisible(false);
        }
    }
}

void level_5::placePanelOffScreen() {
    pageButton->setPosition(designPoint(1734, 425));
    subPanel->setPosition(designPoint(1888, 438));
}

void level_5::penal_Effect() {
    stepButton->setVisible(false);
    takeToppingsOutOfPlay();
    // The panel jumps out and slides back in for each topping layer, so the toppings can change
    // while it is away.
    placePanelOffScreen();
    subPanel->runAction(sequence(delay(0.5), moveTo(0.5, designPoint(930, 360))));
    pageButton->runAction(sequence(delay(0.5), moveTo(0.5, designPoint(734, 425))));
    // A new layer opens on its first page, whatever page the last one was left on.
    itemPage = 0;
    // The panel waits 0.5 s and slides for 0.5 s, so the toppings grow once it is in place.
    later("item_Show", 1.0, [this] { item_Show(); });
}

void level_5::item_Show() {
    int g = glassStep;
    int count = toppingCount(g);
    if (count == 0) return;
    int first = itemPage == 1 ? 5 : 1;
    // With 6 toppings the second page shows 5 and 6 and leaves two slots empty; with 8 it fills
    // all four.
    int last = itemPage == 1 ? count : 4;
    for (int j = first; j <= last; ++j)
        topping(g, j)->runAction(sequence(show(), scaleTo(0.2, 1.0f * baseScale())));
}

void level_5::tapPageButton() {
    audio().playEffect(asset::kTapSound);
    // Blocks picks while the new page grows.
    touchLock = true;
    itemPage = itemPage == 0 ? 1 : 0;
    takeToppingsOutOfPlay();
    item_Show();
    later("touch_true", 0.5, [this] { touch_true(); });
}

void level_5::tapTopping(Vec2 p) {
    int g = glassStep;
    for (int j = 1; j <= toppingCount(g); ++j) {
        Sprite* t = topping(g, j);
        // Touch_Event sets touchLock, so the rest of the loop finds nothing and one touch picks at
        // most one topping.
        if (hits(t, p) && !touchLock && t->isVisible()) {
            audio().playEffect(asset::kPickSound);
            chosenItem = j;
            Touch_Event();
        }
    }
}

void level_5::Touch_Event() {
    int g = glassStep;
    int j = chosenItem;
    Sprite* t = topping(g, j);
    // Leaves before touchLock is set, so a missing topping does not block later touches.
    if (!t) {
        logf(LogLevel::Warning, "LEVEL5", "no topping %d on glass layer %d", j, g);
        return;
    }
    touchLock = true;
    rendum_Spund();
    stopHintHand();
    t->runAction(pressAnimation());
    char image[32];
    std::snprintf(image, sizeof image, level_5_names::glassToppingImage, g, j);
    // Swaps the picture of the layer, so another topping can be picked in its place until the
    // child moves on.
    glassLayers[g - 1]->setTexture(image);
    celebrationBurst->setPosition(designPoint(510, 270));
    audio().playEffect(asset::kParticleSound);
    celebrationBurst->resetSystem();
    glassLayers[g - 1]->setVisible(true);
    // The button below appears after a pick, which keeps a topping layer from being left empty.
    later("touch_true", 0.5, [this] { touch_true(); });
    (g == kLayers ? showButton : stepButton)->setVisible(true);
}

void level_5::rendum_Spund() {
    if (praiseLocked) return;
    // Stays set for 5 s, so quick picks do not pile up spoken praise; picks in that time go
    // without it.
    praiseLocked = true;
    later("sound_true", 5.0, [this] { sound_true(); });
    static const char* const praise[3] = {"good job.mp3", "wow.mp3", "well_done.mp3"};
    // The draw from 1 to 3 becomes index 0 to 2.
    audio().playEffect(praise[randomInt(1, 3) - 1]);
}

void level_5::sound_true() {
    praiseLocked = false;
}

void level_5::tapStepButton() {
    if (!strictRecipe()) stopHintHand();
    audio().playEffect(asset::kTapSound);
    stepButton->runAction(pressAnimation()); // the pulse keeps running beside it
    ++glassStep;
    later("first_effect", 0.5, [this] { first_effect(); });
    lockBackground(0.6);
}

// --- Final view and photo -------------------------------------------------------------------

void level_5::tapShowButton() {
    if (!strictRecipe()) stopHintHand();
    audio().playEffect(asset::kTapSound);
    showButton->stopAllActions();
    showButton->runAction(pressAnimation());
    audio().playEffect("well_done.mp3");
    later("last_View", 1.0, [this] { last_View(); });
    lockBackground(1.0);
}

void level_5::last_View() {
    finalView = true;
    isReviewRunning = false;
    requestInterstitialSoon();
    audio().playEffect("Kids Cheering Sound Effect.mp3");
    takeToppingsOutOfPlay();
    photoButton->stopAllActions();
    photoButton->runAction(pulseForever());
    photoButton->runAction(moveTo(0.5, designPoint(1023, 594)));
    audio().playEffect(asset::kCheerSound);
    completionBurst->resetSystem();
    showButton->setVisible(false);
    placePanelOffScreen();
    photoCanvas = std::make_unique<RenderTexture>(kPhotoWidth, kPhotoHeight);
}

void level_5::tapPhotoButton() {
    // The hint is no part of the dessert's picture.
    if (!strictRecipe()) stopHintHand();
    Take_Photo();
    audio().playEffect(asset::kTapSound);
    touchListener->setEnabled(false);
    photoButton->stopAllActions();
    photoButton->runAction(pressAnimation());
    stopAllActions(); // an interstitial still waiting is dropped
    runAction(sequence(delay(1.0), call([] {
                           Director::instance().replaceSceneWithFade(Game_Over_Scean::createScene(),
                                                                     0.5);
                       })));
}

void level_5::Take_Photo() {
    // The picture is never squeezed for a banner: undo the squeeze while drawing.
    Scene* scene = getScene();
    if (scene) scene->setScaleY(1.0f);
    TextureCache::instance().removeAll();

    if (!photoCanvas) photoCanvas = std::make_unique<RenderTexture>(kPhotoWidth, kPhotoHeight);
    RenderTexture& target = *photoCanvas;
    target.clear({0, 0, 0, 0});
    if (settingsPanel) settingsPanel->setVisible(false);
    background->setVisible(false);
    photoButton->setScale(0);
    target.draw(*this);
    if (settingsPanel) settingsPanel->setVisible(true);
    background->setVisible(true);
    photoButton->setScale(1.0f);

    float ratio = SettingsStore::instance().getFloat("AdScaleRatio");
    // A missing key reads 0; that is no banner, not a scene squeezed to nothing.
    if (scene && ratio > 0.0f && ratio < 1.0f) scene->setScaleY(ratio);
    // Written now, off the main thread, so the end scene a second from now reads this picture,
    // not the last game's; the emptied cache fills again meanwhile.
    target.saveToFileInBackground(asset::kPhotoFile, [](bool ok, const std::string& path) {
        // Once written, the photo and the end scene's pictures are decoded in the background
        // first, then the rest.
        std::vector<std::string> first = Game_Over_Scean::images();
        if (ok) first.insert(first.begin(), path);
        // The last game's picture is not this game's: without a new photo the end scene
        // shows its empty frame.
        if (!ok) discardStalePhoto(path);
        preloadGameImages(first);
    });
    // The writer keeps the pixels until the file is written and the end scene reads the file:
    // the canvas is not held beside the photo the end scene decodes.
    photoCanvas.reset();
}
