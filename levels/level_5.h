#pragma once
#include "engine/core/RenderTexture.h"
#include "levels/LevelBase.h"

#include <memory>

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace level_5_names {
inline constexpr const char* scene = "level_5";
/// What carries layers 1, 5 (the dish) and 2 (the bowl) to the glass.
inline constexpr const char* dish = "dish";
inline constexpr const char* bowl = "bowl";
/// A topping on the side panel: its glass layer group and its place, both from 0.
inline constexpr const char* panelItem = "panelItems[%d][%d]";
/// A layer of the glass, from 0.
inline constexpr const char* glassLayer = "glassLayers[%d]";
/// The picture of glass layer group G (from 1) with topping J (from 1).
inline constexpr const char* glassToppingImage = "Glass_tiem_%d_%d.png";
/// Turns the side panel to its second page.
inline constexpr const char* pageButton = "pageButton";
/// Either of them moves on to the next layer.
inline constexpr const char* showButton = "showButton";
inline constexpr const char* stepButton = "stepButton";
/// Takes the photo in the final view.
inline constexpr const char* photoButton = "photoButton";
/// The camera worn on the photo button (its child: it slides, pulses and hides with it).
inline constexpr const char* photoCamera = "photoCamera";
inline constexpr const char* photoCameraImage = "photo_camera.png";
} // namespace level_5_names

/// The last recipe step: a dessert glass built layer by layer. Layers 1 and 5 are cake pieces
/// tipped in from a dish, layer 2 is cream poured from a bowl, the other seven are toppings
/// chosen from a side panel. A show button opens the final view, whose photo button saves a
/// picture of the dessert and leaves for the end scene.
class level_5 : public LevelBase {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;

    /// The stage controller: what the glass layer `glassStep` needs first.
    void first_effect() override;
    void hint_action() override;
    void milk_Sound();
    void drop_sound();

    // The topping panel.
    void penal_Effect();
    void item_Show();
    void Touch_Event();
    void rendum_Spund();
    void sound_true();

    // The final view and the photo.
    void last_View();
    void Take_Photo();

    enum class Held { Nothing = 0, Dish = 1, Bowl = 2 };
    /// Which hand path the hint shows; the topping layers have none.
    enum class HintPath { Dish = 1, Bowl = 2, None = 10 };

    Held heldItem() const { return held<Held>(); }
    HintPath step() const { return HintPath(stepNumber()); }

    static constexpr int kLayers = 10;
    static constexpr int kPieces = 10;
    static constexpr int kMaxToppings = 8;
    /// How many toppings glass layer g (1 to 10) offers: 8, 6 or none.
    static int toppingCount(int g);

    int glassStep = 0;
    /// The final view is on show (the photo button waits).
    bool finalView = false;
    int itemPage = 0;
    int chosenItem = 0;
    bool praiseLocked = false;
    /// Where each glass layer stands, already converted (index n − 1 for layer n).
    ck::Vec2 glassPoints[kLayers] = {};
    /// The panel's four slots, the same for every topping layer, already converted.
    ck::Vec2 itemSlots[4] = {};

    ck::Sprite* stepButton = nullptr;
    ck::Sprite* showButton = nullptr;
    ck::Sprite* pageButton = nullptr;
    ck::Sprite* dish = nullptr;
    ck::Sprite* piecesA[kPieces] = {};
    ck::Sprite* piecesB[kPieces] = {};
    ck::Sprite* dishRim = nullptr;
    ck::Sprite* bowl = nullptr;
    ck::Sprite* creamStream = nullptr;
    ck::Sprite* bowlCream = nullptr;
    ck::Sprite* bowlRim = nullptr;
    ck::Sprite* glassFront = nullptr;
    ck::Sprite* glassLayers[kLayers] = {};
    ck::Sprite* glassBack = nullptr;
    ck::Sprite* subPanel = nullptr;
    /// [g − 1][j − 1] is topping j of glass layer g; null where the layer has no such topping.
    ck::Sprite* panelItems[kLayers][kMaxToppings] = {};
    ck::Sprite* photoButton = nullptr;
    ck::Sprite* photoCamera = nullptr;
    /// The photo's canvas, made with the final view: a fresh 1136 × 640 buffer costs some
    /// 2 ms of page faults that the photo's own frame cannot spare.
    std::unique_ptr<ck::RenderTexture> photoCanvas;

    /// Topping j of glass layer g, both counted from 1 (null when there is none).
    ck::Sprite* topping(int g, int j) const;
    /// True while the background runs its lock delay: touches that begin or move are ignored.
    bool backgroundLocked() const;

private:
    void goToStep(HintPath s) { LevelBase::goToStep(int(s)); }
    void onTouchBegan(ck::Vec2 p) override;
    void onTouchMoved(ck::Vec2 p) override;
    void onTouchEnded(ck::Vec2 p) override;

    /// The default guidance: the hint for whatever the dessert needs next.
    void guide();
    void pourDish();
    void pourBowl();
    void lockBackground(double seconds);
    void takeToppingsOutOfPlay();
    void placePanelOffScreen();
    void tapStepButton();
    void tapShowButton();
    void tapPhotoButton();
    void tapPageButton();
    void tapTopping(ck::Vec2 p);
};
