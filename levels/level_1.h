#pragma once
#include "engine/ui/ProgressTimer.h"
#include "levels/LevelBase.h"

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace level_1_names {
inline constexpr const char* scene = "level_1";
/// The frame of the stirring bar; it hides when the stirring is done.
inline constexpr const char* progressFrame = "progressFrame";
} // namespace level_1_names

/// The first recipe step: lay the spoon in the bowl, pour three dry ingredients in, then stir
/// left and right across the bowl until the bar is full.
class level_1 : public LevelBase {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;

    /// The items in hand, by their number on the table (item 1 is the spoon).
    enum class Held { Nothing = 0, Spoon = 1, FirstDry = 2, SecondDry = 3, Sugar = 4 };
    /// The recipe's steps; the level begins at the third.
    enum class Step { PlaceSpoon = 3, FirstDry = 4, SecondDry = 5, Sugar = 6, Stir = 7 };

    Held heldItem() const { return held<Held>(); }
    Step step() const { return Step(stepNumber()); }
    level_marks::SpoonState spoonState() const {
        return level_marks::markOf<level_marks::SpoonState>(item(1));
    }
    /// Item k (2 to 4) on the table.
    level_marks::ItemState itemState(int k) const {
        return level_marks::markOf<level_marks::ItemState>(item(k));
    }

    void first_effect() override;
    void hint_action() override;
    void flor_partical();

    ck::Sprite* bowlBack = nullptr;
    ck::Sprite* dryLayers[2] = {};
    ck::Sprite* batterLayer = nullptr;
    ck::Sprite* bowlFront = nullptr;
    ck::Sprite* items[4] = {};
    ck::ParticleSystem* flour = nullptr;
    ck::ParticleSystem* sugar = nullptr;
    ck::Sprite* progressFrame = nullptr;
    ck::ProgressTimer* progressBar = nullptr;
    bool swingSide = false;

private:
    void onTouchBegan(ck::Vec2 p) override;
    void onTouchMoved(ck::Vec2 p) override;
    void onTouchEnded(ck::Vec2 p) override;

    void goToStep(Step s) { LevelBase::goToStep(int(s)); }
    void arrive(int k);
    void stir(ck::Vec2 p);
    void complete();
    ck::Sprite* item(int k) const { return items[k - 1]; }
};
