// Level 5 played the way a child plays it: two dish pours and a bowl pour into the glass, a
// topping on each of the other seven layers, the final view, the photo and the end scene.
#include "levels/level_5.h"

#include "LevelFixture.h"
#include "app/Assets.h"
#include "app/GameState.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/RenderTexture.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "scenes/Game_Over_Scean.h"
#include "scenes/SettingPanel.h"
#include "support/FailingWrites.h"
#include "support/RunGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using ck::GameHarness;
using ck::Vec2;

namespace {

// Where things stand, as the child sees them (design points).
const Vec2 kDishHome{180, 216};
const Vec2 kBowlHome{185, 251};
const Vec2 kCircle{520, 405};
const Vec2 kSlots[4] = {{930, 490}, {930, 390}, {930, 290}, {930, 190}};
const Vec2 kPageButton{734, 425};
const Vec2 kStepButton{950, 45}; // the show button stands on the same spot
const Vec2 kPhotoButton{1023, 594};
const Vec2 kEndSceneHome{71, 588};

Vec2 slotOf(int topping) {
    return kSlots[(topping - 1) % 4];
}

std::string image(const ck::Node* n) {
    const std::string* s = n->imageName();
    return s ? *s : "";
}

std::string glassImage(int g, int j) {
    return "Glass_tiem_" + std::to_string(g) + "_" + std::to_string(j) + ".png";
}

// A picture as unpremultiplied pixels, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<ck::Color4B> px;
    explicit Picture(const ck::Texture& t) : width(t.width()), height(t.height()) {
        px.reserve(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                px.push_back(t.colorAt(x, y));
    }
    // The pixel under design point p of an unsqueezed 1136 × 640 picture.
    ck::Color4B at(Vec2 p) const { return px[size_t(639 - int(p.y)) * width + int(p.x)]; }
};

bool samePixel(ck::Color4B a, ck::Color4B b) {
    // The PNG round trip unpremultiplies: colours of faint pixels may drift a little.
    if (std::abs(a.a - b.a) > 2) return false;
    if (std::min(a.a, b.a) < 48) return true;
    return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
}

int differingPixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.px.size(); ++i)
        if (!samePixel(a.px[i], b.px[i])) ++n;
    return n;
}

std::string photoPath() {
    return ck::Platform::instance().writablePath() + asset::kPhotoFile;
}

Picture loadPhoto() {
    auto t = ck::Texture::loadFile(photoPath());
    return Picture(*t);
}

// The toppings tapped on one layer, in order (a topping of the other page is reached through
// the page button first).
struct LayerChoice {
    int glassLayer;
    std::vector<int> toppings;
};

const std::vector<LayerChoice> kFirstChoices = {
    {3, {2}}, {4, {1}}, {6, {3}}, {7, {4}}, {8, {2}}, {9, {1}}, {10, {3}},
};

class Level5 : public leveltest::LevelFixture<level_5> {
protected:
    explicit Level5(bool strictRecipe = false)
        : LevelFixture(level_5_names::scene, false, strictRecipe) {}

    void SetUp() override {
        LevelFixture::SetUp();
        start = game->time();
    }

    void attach() {
        findLevel();
        start = game->time();
    }

    int effects(const std::string& file) const { return game->audio().effectCount(file); }

    // Where a node of the layer stands on the screen (the scene may be squeezed).
    Vec2 onScreen(Vec2 layerPoint) const { return level->convertToWorldSpace(layerPoint); }

    void tap(Vec2 p) {
        Vec2 s = onScreen(p);
        game->tap(s.x, s.y);
    }

    // Down on `from`, one move onto `to` (the pour starts in that frame), then up.
    void quickDrag(Vec2 from, Vec2 to) {
        game->down(from.x, from.y);
        game->step();
        game->move(to.x, to.y);
        game->step();
        game->up(to.x, to.y);
        game->step();
    }

    // The child's drag: from the dish or the bowl onto the circle over the glass.
    void drag(Vec2 from, Vec2 to) { game->drag(from.x, from.y, to.x, to.y, 10, 0.3); }

    // The opening: the dish slides in and can be picked 3.0 s after the level starts.
    void waitForFirstPick() { game->advance(3.05 - (game->time() - start)); }

    void pourFirstDish() {
        waitForFirstPick();
        drag(kDishHome, kCircle);
    }

    // From the first dish pour to the first topping layer, ready to tap.
    void playToFirstToppings() {
        pourFirstDish();
        game->advance(6.1); // the bowl can be picked 6.0 s after the pour
        drag(kBowlHome, kCircle);
        game->advance(5.1); // the toppings show at 4.0 s, picking opens at 5.0 s
    }

    void chooseToppings(const std::vector<int>& toppings) {
        for (int j : toppings) {
            int page = j > 4 ? 1 : 0;
            if (level->itemPage != page) {
                tap(kPageButton);
                game->advance(0.55);
            }
            tap(slotOf(j));
            game->advance(0.55);
        }
    }

    // Plays layers 3 to 10 with these choices (the glass being at layer 3, toppings open) and
    // taps the show button; returns when the final view is up and the photo button in place.
    void playToppingsToFinalView(const std::vector<LayerChoice>& choices) {
        for (const LayerChoice& c : choices) {
            ASSERT_EQ(level->glassStep, c.glassLayer);
            chooseToppings(c.toppings);
            if (c.glassLayer == 10) break;
            tap(kStepButton);
            if (c.glassLayer == 4) {
                game->advance(1.05); // the dish is back in place
                drag(kDishHome, kCircle);
                game->advance(6.1);
            } else {
                game->advance(1.75);
            }
        }
        ASSERT_TRUE(level->showButton->isVisible());
        tap(kStepButton);
        game->advance(1.55);
    }

    void playToFinalView(const std::vector<LayerChoice>& choices = kFirstChoices) {
        playToFirstToppings();
        playToppingsToFinalView(choices);
    }

    // What the layer looks like drawn the photo's way, with a few changes for comparison.
    Picture render(std::function<void()> change = {}, std::function<void()> undo = {}) {
        ck::RenderTexture target(1136, 640);
        target.clear({0, 0, 0, 0});
        level->background->setVisible(false);
        level->settingsPanel->setVisible(false);
        // The hint that points at the photo button is no part of the picture.
        bool hand = level->hintHand->isVisible(), circle = level->hintCircle->isVisible();
        level->hintHand->setVisible(false);
        level->hintCircle->setVisible(false);
        float photoScale = level->photoButton->getScaleX();
        level->photoButton->setScale(0);
        if (change) change();
        target.draw(*level);
        if (undo) undo();
        level->photoButton->setScale(photoScale);
        level->settingsPanel->setVisible(true);
        level->background->setVisible(true);
        level->hintHand->setVisible(hand);
        level->hintCircle->setVisible(circle);
        return Picture(target.texture());
    }

    double start = 0;
};

TEST_F(Level5, PlayedFromTheFirstPourToTheEndScene) {
    // Every pick and every pour the way a child does it; some toppings on page 2, some changed.
    const std::vector<LayerChoice> choices = {
        {3, {2}},                 // page 1
        {4, {6}},                 // page 2 of a six-topping layer
        {6, {1, 7}},              // changed, to page 2
        {7, {3}},    {8, {5, 2}}, // page 2, then back to page 1
        {9, {8}},    {10, {4, 1}},
    };

    pourFirstDish();
    game->advance(4.6);
    EXPECT_TRUE(level->glassLayers[0]->isVisible());
    EXPECT_FLOAT_EQ(level->glassLayers[0]->getScaleX(), 1.0f) << "layer 1 grown in";
    EXPECT_EQ(level->dish->getPosition(), Vec2(-280, 510));
    EXPECT_EQ(level->dish->getLocalZOrder(), 1);
    for (int n = 0; n < level_5::kPieces; ++n) {
        EXPECT_FALSE(level->piecesA[n]->isVisible()) << "piecesA " << n;
        EXPECT_TRUE(level->piecesB[n]->isVisible()) << "piecesB " << n << " wait for layer 5";
    }
    EXPECT_EQ(effects("fold_1.mp3"), 10);
    EXPECT_EQ(level->bowl->getPosition(), Vec2(185, 251)) << "the bowl is in";
    EXPECT_EQ(level->step(), level_5::HintPath::Bowl);

    game->advance(1.5);
    drag(kBowlHome, kCircle);
    EXPECT_EQ(level->glassStep, 3);
    game->advance(5.1);
    EXPECT_EQ(image(level->glassLayers[1]), "Level_5_Choco_ani_6.png");
    EXPECT_TRUE(level->glassLayers[1]->isVisible());
    EXPECT_FLOAT_EQ(level->bowlCream->getScaleX(), 0.0f) << "the bowl is empty";
    EXPECT_FALSE(level->creamStream->isVisible());
    EXPECT_EQ(effects("Pouring Drink.mp3"), 1);
    EXPECT_EQ(level->subPanel->getPosition(), Vec2(930, 360));
    EXPECT_EQ(level->pageButton->getPosition(), kPageButton);

    for (const LayerChoice& c : choices) {
        SCOPED_TRACE("glass layer " + std::to_string(c.glassLayer));
        ASSERT_EQ(level->glassStep, c.glassLayer);
        EXPECT_FALSE(level->glassLayers[c.glassLayer - 1]->isVisible());
        chooseToppings(c.toppings);
        EXPECT_TRUE(level->glassLayers[c.glassLayer - 1]->isVisible());
        EXPECT_EQ(image(level->glassLayers[c.glassLayer - 1]),
                  glassImage(c.glassLayer, c.toppings.back()));
        EXPECT_EQ(level->stepButton->isVisible(), c.glassLayer != 10);
        EXPECT_EQ(level->showButton->isVisible(), c.glassLayer == 10);
        if (c.glassLayer == 10) break;
        tap(kStepButton);
        if (c.glassLayer == 4) {
            game->advance(1.05);
            EXPECT_EQ(level->dish->getPosition(), kDishHome) << "the dish is back for layer 5";
            EXPECT_FALSE(level->stepButton->isVisible());
            game->advance(1.0);
            // The recipe shows no hand here; the child is guided to this pour too.
            EXPECT_TRUE(level->hintHand->isVisible()) << "a hand for the second dish stage";
            drag(kDishHome, kCircle);
            game->advance(4.2);
            EXPECT_TRUE(level->glassLayers[4]->isVisible());
            for (int n = 0; n < level_5::kPieces; ++n)
                EXPECT_FALSE(level->piecesB[n]->isVisible()) << "piecesB " << n;
            EXPECT_EQ(effects("fold_1.mp3"), 20);
            game->advance(1.9);
        } else {
            game->advance(1.75);
        }
    }

    int ads = adRequests();
    int wellDone = effects("well_done.mp3");
    tap(kStepButton); // the show button
    EXPECT_EQ(effects("well_done.mp3"), wellDone + 1);
    game->advance(1.0);
    EXPECT_EQ(effects("Kids Cheering Sound Effect.mp3"), 1);
    EXPECT_EQ(game->audio().lastEffect(), "cheer.mp3");
    EXPECT_TRUE(level->completionBurst->isActive());
    EXPECT_FALSE(level->showButton->isVisible());
    EXPECT_EQ(level->subPanel->getPosition(), Vec2(1888, 438));
    EXPECT_EQ(level->pageButton->getPosition(), Vec2(1734, 425));
    for (int g = 1; g <= level_5::kLayers; ++g)
        for (int j = 1; j <= level_5::toppingCount(g); ++j)
            EXPECT_FALSE(level->topping(g, j)->isVisible()) << g << "," << j;
    game->advance(0.55);
    EXPECT_EQ(level->photoButton->getPosition(), kPhotoButton);
    game->advance(0.2);
    EXPECT_EQ(adRequests(), ads + 1) << "interstitial 0.7 s into the final view";

    // Every layer of the glass is in place with the last choice made for it.
    for (const LayerChoice& c : choices)
        EXPECT_EQ(image(level->glassLayers[c.glassLayer - 1]),
                  glassImage(c.glassLayer, c.toppings.back()));

    std::filesystem::remove(photoPath());
    tap(kPhotoButton);
    ASSERT_TRUE(std::filesystem::exists(photoPath())) << "written at the tap";
    Picture photo = loadPhoto();
    EXPECT_EQ(photo.width, 1136);
    EXPECT_EQ(photo.height, 640);
    EXPECT_FALSE(level->touchListener->isEnabled());
    game->advance(0.95);
    EXPECT_EQ(game->sceneName(), "level_5");
    game->advance(0.1);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean");
    game->advance(0.6);
    EXPECT_FALSE(game->inTransition());
    auto* end = game->findAs<Game_Over_Scean>("Game_Over_Scean");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(differingPixels(Picture(*end->picture->getTexture()), photo), 0)
        << "the end scene shows the photo just taken";
}

// The recipe's own locks: picking opens a second after each hint (by default it opens with it).
class Level5Recipe : public Level5 {
protected:
    Level5Recipe() : Level5(true) {}
};

TEST_F(Level5Recipe, NothingIsPickedInTheFirstThreeSeconds) {
    game->advance(1.55 - (game->time() - start));
    EXPECT_EQ(level->dish->getPosition(), kDishHome) << "slid in by 1.5 s";
    game->advance(2.05 - (game->time() - start));
    EXPECT_TRUE(level->hintHand->isVisible()) << "the hand from 2.0 s";

    game->advance(2.9 - (game->time() - start));
    game->down(kDishHome.x, kDishHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Nothing) << "still locked at 2.9 s";
    EXPECT_EQ(effects(asset::kPickSound), 0);
    game->up(kDishHome.x, kDishHome.y);
    game->step();

    waitForFirstPick();
    game->down(kDishHome.x, kDishHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Dish);
    EXPECT_TRUE(level->hintCircle->isVisible());
    EXPECT_FALSE(level->hintHand->isVisible());

    // Let go halfway: back home, the hand after 0.5 s, a new pick after 1.5 s.
    game->move(350, 300);
    game->step();
    EXPECT_EQ(level->dish->getPosition(), Vec2(350, 300));
    game->up(350, 300);
    game->step();
    EXPECT_EQ(level->dish->getPosition(), kDishHome);
    EXPECT_FALSE(level->hintCircle->isVisible());
    EXPECT_EQ(level->glassStep, 1);
    game->advance(0.45);
    EXPECT_FALSE(level->hintHand->isVisible());
    game->advance(0.1);
    EXPECT_TRUE(level->hintHand->isVisible());
    game->advance(0.85);
    game->down(kDishHome.x, kDishHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Nothing) << "1.4 s after the release";
    game->up(kDishHome.x, kDishHome.y);
    game->advance(0.15);
    game->down(kDishHome.x, kDishHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Dish) << "1.5 s after the release";
}

TEST_F(Level5, ADishPourLocksTouchesForFourAndAHalfSeconds) {
    waitForFirstPick();
    quickDrag(kDishHome, kCircle); // the pour starts on the move
    double pour = game->time() - GameHarness::kStep;
    EXPECT_EQ(level->glassStep, 2);
    EXPECT_FALSE(level->hintCircle->isVisible());
    auto at = [&](double t) { game->advance(t - (game->time() - pour)); };

    at(1.15);
    EXPECT_FALSE(level->glassLayers[0]->isVisible());
    at(1.25);
    EXPECT_TRUE(level->glassLayers[0]->isVisible());
    EXPECT_LT(level->glassLayers[0]->getScaleX(), 0.1f) << "layer 1 grows from nothing";
    EXPECT_EQ(effects("fold_1.mp3"), 4) << "one piece every 0.1 s from 0.9 s";

    // Even with the pick lock open, the background lock turns every touch away.
    at(4.4);
    EXPECT_TRUE(level->backgroundLocked());
    level->touch_true();
    tap(kBowlHome);
    EXPECT_EQ(level->heldItem(), level_5::Held::Nothing) << "ignored at 4.4 s";
    at(4.55);
    EXPECT_FALSE(level->backgroundLocked());
    game->down(kBowlHome.x, kBowlHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Bowl) << "the bowl is in place after 4.5 s";
    game->up(kBowlHome.x, kBowlHome.y);
    game->step();
}

TEST_F(Level5Recipe, TheBowlCanBePickedSixSecondsAfterTheDishPour) {
    waitForFirstPick();
    quickDrag(kDishHome, kCircle);
    double pour = game->time() - GameHarness::kStep;
    auto at = [&](double t) { game->advance(t - (game->time() - pour)); };
    at(5.05);
    EXPECT_TRUE(level->hintHand->isVisible()) << "hand path 2 at 5.0 s";
    at(5.9);
    game->down(kBowlHome.x, kBowlHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Nothing);
    game->up(kBowlHome.x, kBowlHome.y);
    at(6.05);
    game->down(kBowlHome.x, kBowlHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Bowl);
    EXPECT_EQ(effects(asset::kPickSound), 2);
}

TEST_F(Level5, TwoStepButtonTapsWithinTheLockAdvanceOneLayer) {
    playToFirstToppings();
    tap(slotOf(1));
    game->advance(0.55);
    ASSERT_TRUE(level->stepButton->isVisible());
    int taps = effects(asset::kTapSound);
    tap(kStepButton);
    game->advance(0.4);
    tap(kStepButton);
    EXPECT_EQ(level->glassStep, 4);
    EXPECT_EQ(effects(asset::kTapSound), taps + 1);
    game->advance(0.3);
    EXPECT_FALSE(level->stepButton->isVisible()) << "hidden by the next panel";
    tap(kStepButton);
    EXPECT_EQ(level->glassStep, 4);
}

TEST_F(Level5, PagesOfTheToppingPanel) {
    playToFirstToppings();
    // Layer 3: eight toppings; page 1 shows 1 to 4.
    for (int j = 1; j <= 8; ++j)
        EXPECT_EQ(level->topping(3, j)->isVisible(), j <= 4) << j;

    tap(kPageButton);
    EXPECT_EQ(level->itemPage, 1);
    game->advance(0.3);
    for (int j = 1; j <= 8; ++j) {
        EXPECT_EQ(level->topping(3, j)->isVisible(), j >= 5) << j;
        EXPECT_FLOAT_EQ(level->topping(3, j)->getScaleX(), j >= 5 ? 1.0f : 0.0f) << j;
    }
    // Picking waits 0.5 s after the switch.
    game->advance(0.1);
    tap(slotOf(5));
    EXPECT_EQ(level->chosenItem, 0) << "0.4 s after the switch";
    EXPECT_FALSE(level->glassLayers[2]->isVisible());
    game->advance(0.1);
    // Slot 1 holds topping 1 (hidden) and topping 5 (shown): only 5 answers.
    int picks = effects(asset::kPickSound);
    tap(slotOf(1));
    EXPECT_EQ(level->chosenItem, 5);
    EXPECT_EQ(effects(asset::kPickSound), picks + 1);
    EXPECT_EQ(image(level->glassLayers[2]), glassImage(3, 5));
    int praise = effects("good job.mp3") + effects("wow.mp3") + effects("well_done.mp3");
    EXPECT_EQ(praise, 1) << "the first choice is praised";

    // The second switch is page 1 again; a second choice within 5 s gets no praise.
    game->advance(0.55);
    tap(kPageButton);
    EXPECT_EQ(level->itemPage, 0);
    game->advance(0.55);
    for (int j = 1; j <= 8; ++j)
        EXPECT_EQ(level->topping(3, j)->isVisible(), j <= 4) << j;
    tap(slotOf(2));
    EXPECT_EQ(level->chosenItem, 2);
    EXPECT_EQ(image(level->glassLayers[2]), glassImage(3, 2));
    EXPECT_TRUE(level->stepButton->isVisible());
    EXPECT_EQ(effects("good job.mp3") + effects("wow.mp3") + effects("well_done.mp3"), 1);

    // Layer 4: six toppings; page 2 has only 5 and 6, in slots 1 and 2.
    game->advance(0.55);
    tap(kStepButton);
    game->advance(1.75);
    ASSERT_EQ(level->glassStep, 4);
    tap(kPageButton);
    game->advance(0.55);
    EXPECT_TRUE(level->topping(4, 5)->isVisible());
    EXPECT_TRUE(level->topping(4, 6)->isVisible());
    EXPECT_EQ(level->topping(4, 5)->getPosition(), kSlots[0]);
    EXPECT_EQ(level->topping(4, 6)->getPosition(), kSlots[1]);
    for (int j = 1; j <= 4; ++j)
        EXPECT_FALSE(level->topping(4, j)->isVisible()) << j;
    picks = effects(asset::kPickSound);
    tap(slotOf(3)); // topping 3 of the hidden page
    tap(slotOf(4));
    EXPECT_EQ(effects(asset::kPickSound), picks) << "hidden toppings cannot be tapped";
    EXPECT_FALSE(level->glassLayers[3]->isVisible());
    EXPECT_FALSE(level->stepButton->isVisible());
    tap(slotOf(6));
    EXPECT_EQ(image(level->glassLayers[3]), glassImage(4, 6));
}

TEST_F(Level5, ThePhotoShowsTheDessertAlone) {
    playToFinalView();
    game->advance(9.0); // let every particle run out, so the picture can be compared exactly
    Picture reference = render();
    Picture withPanel = render([&] { level->settingsPanel->setVisible(true); });
    Picture withButton = render([&] { level->photoButton->setScale(1); });
    std::vector<Picture> withoutLayer;
    for (int n = 0; n < level_5::kLayers; ++n)
        withoutLayer.push_back(render([&, n] { level->glassLayers[n]->setVisible(false); },
                                      [&, n] { level->glassLayers[n]->setVisible(true); }));

    auto cachedBefore = ck::TextureCache::instance().get("glass_Back.png");
    tap(kPhotoButton);
    // Emptied for the end scene (and filled again in the background): a fresh image object.
    EXPECT_NE(ck::TextureCache::instance().get("glass_Back.png"), cachedBefore);
    Picture photo = loadPhoto();
    ASSERT_EQ(photo.width, 1136);
    ASSERT_EQ(photo.height, 640);
    EXPECT_EQ(differingPixels(photo, reference), 0);

    // Transparent where only the background would be; the glass is there.
    for (Vec2 p : {Vec2{60, 60}, Vec2{300, 500}, Vec2{1100, 100}, Vec2{800, 300}})
        EXPECT_EQ(photo.at(p).a, 0) << p.x << "," << p.y;
    EXPECT_EQ(photo.at(level->glassFront->getPosition()).a > 0, true);
    // Each of the ten layers shows in it.
    for (int n = 0; n < level_5::kLayers; ++n)
        EXPECT_GT(differingPixels(photo, withoutLayer[n]), 50) << "glass layer " << n + 1;
    // No settings panel and no photo button.
    Vec2 settings = level->settingsPanel->buttons[0]->convertToWorldSpace(
        {level->settingsPanel->buttons[0]->getContentSize().width / 2,
         level->settingsPanel->buttons[0]->getContentSize().height / 2});
    EXPECT_GT(withPanel.at(settings).a, 0) << "the check looks where the panel draws";
    EXPECT_EQ(photo.at(settings).a, 0);
    EXPECT_GT(withButton.at(kPhotoButton).a, 0);
    EXPECT_EQ(photo.at(kPhotoButton).a, 0);

    // Both are back on screen at once.
    EXPECT_TRUE(level->settingsPanel->isVisible());
    EXPECT_TRUE(level->background->isVisible());
}

// The photo button keeps the next picture and wears a camera over it: the camera must cover
// the button exactly wherever the button slides or pulses, and leave the photo with it.
TEST_F(Level5, ThePhotoButtonWearsACameraThatLeavesThePhotoWithIt) {
    ck::Sprite* camera = level->photoCamera;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(game->find(level_5_names::photoCamera), camera);
    EXPECT_EQ(camera->getParent(), level->photoButton);
    EXPECT_EQ(image(level->photoButton), asset::kNextButton);
    EXPECT_EQ(image(camera), level_5_names::photoCameraImage);
    EXPECT_EQ(camera->getContentSize(), level->photoButton->getContentSize());

    // The same box on screen as the button's, corner for corner.
    auto coversTheButton = [&](const char* when) {
        const ck::Size size = level->photoButton->getContentSize();
        for (Vec2 corner : {Vec2{0, 0}, Vec2{size.width, size.height}}) {
            Vec2 b = level->photoButton->convertToWorldSpace(corner);
            Vec2 c = camera->convertToWorldSpace(corner);
            EXPECT_NEAR(c.x, b.x, 0.01) << when;
            EXPECT_NEAR(c.y, b.y, 0.01) << when;
        }
    };
    coversTheButton("off screen before the final view");
    playToFinalView();
    for (int i = 0; i < 4; ++i) {
        coversTheButton("pulsing in the final view");
        game->advance(0.3);
    }
    EXPECT_EQ(level->photoButton->getPosition(), kPhotoButton);

    game->advance(9.0); // the completion burst has run out: the corner is empty but for the button
    Picture shown = render([&] { level->photoButton->setScale(1); });
    Picture arrowOnly = render(
        [&] {
            level->photoButton->setScale(1);
            camera->setVisible(false);
        },
        [&] { camera->setVisible(true); });
    // The camera's white body and blue lens stand where the arrow's shaft would show.
    int changed = 0;
    const float half = level->photoButton->getContentSize().width / 2;
    for (float y = kPhotoButton.y - half; y < std::min(kPhotoButton.y + half, 640.0f); ++y)
        for (float x = kPhotoButton.x - half; x < kPhotoButton.x + half; ++x)
            if (!samePixel(shown.at({x, y}), arrowOnly.at({x, y}))) ++changed;
    EXPECT_GT(changed, 1000) << "the camera is drawn over the arrow";

    tap(kPhotoButton);
    Picture photo = loadPhoto();
    ASSERT_EQ(photo.width, 1136);
    int opaque = 0;
    for (float y = kPhotoButton.y - half; y < std::min(kPhotoButton.y + half, 640.0f); ++y)
        for (float x = kPhotoButton.x - half; x < kPhotoButton.x + half; ++x)
            if (photo.at({x, y}).a != 0) ++opaque;
    EXPECT_EQ(opaque, 0) << "neither the button nor its camera is in the photo";
    EXPECT_EQ(camera->getParent(), level->photoButton) << "still worn after the photo";
    EXPECT_TRUE(camera->isVisible());
}

TEST_F(Level5, ThePhotoIsNotSqueezedUnderABanner) {
    playToFinalView();
    game->advance(9.0);
    Picture reference = render();
    // A banner arrives in the final view: the ratio is stored and the scene squeezed.
    ck::SettingsStore::instance().setFloat("AdScaleRatio", 0.9f);
    game->scene()->setScaleY(0.9f);
    Picture squeezed = render();
    ASSERT_GT(differingPixels(squeezed, reference), 1000) << "a squeezed drawing differs";

    tap(kPhotoButton); // where the child sees the button in the squeezed scene
    EXPECT_FLOAT_EQ(game->scene()->getScaleY(), 0.9f) << "squeezed again right after";
    EXPECT_EQ(differingPixels(loadPhoto(), reference), 0) << "the picture itself is not squeezed";
    game->advance(1.6);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean");
}

TEST_F(Level5, ASecondGameShowsItsOwnPicture) {
    playToFinalView();
    tap(kPhotoButton);
    Picture first = loadPhoto();
    game->advance(1.7);
    ASSERT_EQ(game->sceneName(), "Game_Over_Scean");
    auto* end = game->findAs<Game_Over_Scean>("Game_Over_Scean");
    EXPECT_EQ(differingPixels(Picture(*end->picture->getTexture()), first), 0);

    // Home, and a new game in the same run (levels 1 to 4 stand in by a direct switch).
    game->tap(kEndSceneHome.x, kEndSceneHome.y);
    game->advance(1.1);
    ASSERT_EQ(game->sceneName(), "Main_Screen");
    ck::Director::instance().replaceSceneWithFade(level_5::createScene(), 0.5);
    game->step();
    game->advance(0.6);
    attach();
    const std::vector<LayerChoice> other = {
        {3, {8}}, {4, {5}}, {6, {6}}, {7, {6}}, {8, {6}}, {9, {7}}, {10, {8}},
    };
    playToFinalView(other);
    tap(kPhotoButton);
    Picture second = loadPhoto();
    ASSERT_GT(differingPixels(second, first), 1000) << "other toppings, another picture";
    game->advance(1.7);
    ASSERT_EQ(game->sceneName(), "Game_Over_Scean");
    end = game->findAs<Game_Over_Scean>("Game_Over_Scean");
    Picture shown(*end->picture->getTexture());
    EXPECT_EQ(differingPixels(shown, second), 0) << "the new picture";
    EXPECT_GT(differingPixels(shown, first), 1000) << "not the first one";
}

// A full disk at the photo: the last game's picture is not shown as this one's, nor is half
// a new one; the end scene shows its empty frame and the log names the file.
TEST_F(Level5, AFailedPhotoIsLoggedAndTheEndSceneShowsItsEmptyFrame) {
    ASSERT_TRUE(ck::Texture(1136, 640, std::vector<uint32_t>(1136 * 640, 0xff00ff00u))
                    .savePng(photoPath())); // an earlier game's
    playToFinalView();
    {
        testsupport::FailingWrites full("write", ENOSPC);
        tap(kPhotoButton);
        game->step(); // the write has finished
    }
    EXPECT_FALSE(std::filesystem::exists(photoPath()));
    EXPECT_TRUE(testsupport::leftoverTempFiles(game->dataDir()).empty());
    int lines = 0;
    for (auto& e : game->events("log"))
        if (e.value("level", "") == "error" &&
            e.value("text", "").find(photoPath()) != std::string::npos)
            ++lines;
    EXPECT_GE(lines, 1) << "the failure names the photo's path";
    game->advance(1.7);
    ASSERT_EQ(game->sceneName(), "Game_Over_Scean");
    auto* end = game->findAs<Game_Over_Scean>("Game_Over_Scean");
    EXPECT_TRUE(end->picture->getTexture()->isEmpty());
}

struct PhotoTapCase {
    double afterFinalView;
    int interstitials;
};

std::ostream& operator<<(std::ostream& out, const PhotoTapCase& c) {
    return out << "photo tapped " << c.afterFinalView << " s into the final view";
}

class Level5PhotoTap : public Level5, public ::testing::WithParamInterface<PhotoTapCase> {};

TEST_P(Level5PhotoTap, AnEarlyPhotoDropsTheInterstitial) {
    playToFirstToppings();
    std::vector<LayerChoice> choices = kFirstChoices;
    // Stop at the show button's tap: the final view opens 1.0 s later.
    for (const LayerChoice& c : choices) {
        chooseToppings(c.toppings);
        if (c.glassLayer == 10) break;
        tap(kStepButton);
        if (c.glassLayer == 4) {
            game->advance(1.05);
            drag(kDishHome, kCircle);
            game->advance(6.1);
        } else {
            game->advance(1.75);
        }
    }
    int ads = adRequests();
    tap(kStepButton);
    double shown = game->time() - GameHarness::kStep; // the tap's down frame
    game->advance(1.0 + GetParam().afterFinalView - (game->time() - shown));
    // The button may still be sliding in: tap the part of it that is on the screen.
    Vec2 button = level->photoButton->getPosition();
    tap({std::min(button.x, 1130.0f), button.y});
    game->advance(1.1);
    EXPECT_EQ(adRequests(), ads + GetParam().interstitials);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean");
}

INSTANTIATE_TEST_SUITE_P(Cases, Level5PhotoTap,
                         ::testing::Values(PhotoTapCase{0.45, 0}, PhotoTapCase{0.6, 0},
                                           PhotoTapCase{0.8, 1}));

TEST_F(Level5, TouchesIgnoredDuringTheReviewPrompt) {
    waitForFirstPick();
    isReviewRunning = true;
    game->down(kDishHome.x, kDishHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Nothing);
    game->up(kDishHome.x, kDishHome.y);
    game->step();
    isReviewRunning = false;
    game->down(kDishHome.x, kDishHome.y);
    game->step();
    EXPECT_EQ(level->heldItem(), level_5::Held::Dish);
}

} // namespace
