#pragma once
#include "levels/LevelBase.h"
#include "levels/StillMixer.h"

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace level_2_names {
inline constexpr const char* scene = "level_2";
/// The hand mixer while it is in the bowl.
inline constexpr const char* mixer = "mixer";
/// The invisible point under the mixer that must meet the batter.
inline constexpr const char* mixProbe = "mixProbe";
} // namespace level_2_names

/// The second recipe step: four eggs, sugar, butter and milk go into the mixing bowl, the hand
/// mixer stirs them, the flour follows and the mixer stirs once more.
///
/// An item can be picked only while it is `ItemState::Available`; every item starts
/// unavailable, the stage flow makes one available at a time and puts a used one back.
class level_2 : public LevelBase {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;

    /// The stage controller: what comes next, by the recipe progress.
    void first_effect() override;
    /// The hand for the current step; also unlocks picking.
    void hint_action() override;
    void egg_Sound();
    void milk_Sound();
    /// Sugar while the recipe is before the mixing, flour (with its sound) after it.
    void flor_partical();
    /// One step of mixing; the step after the four layers are full ends the pass.
    void chack_Flaver_mix();

    /// What is in hand: an egg by its place on the stand, or an item.
    enum class Held {
        Nothing = 0,
        Egg1 = 1,
        Egg4 = 4,
        Sugar = 5,
        Butter = 6,
        Milk = 7,
        Mixer = 8,
        Flour = 9,
    };
    /// The steps, each with its hand: the eggs in any order (the hand points at the first
    /// still on the stand), then the items; the mixer's step comes twice.
    enum class Step {
        NoEgg = 0,
        Egg1 = 1,
        Egg4 = 4,
        Sugar = 5,
        Butter = 6,
        Milk = 7,
        Mixer = 8,
        Flour = 9,
    };

    Held heldItem() const { return held<Held>(); }
    Step step() const { return Step(stepNumber()); }
    /// Item i (0 sugar to 4 flour) on the table.
    level_marks::ItemState itemState(int i) const {
        return level_marks::markOf<level_marks::ItemState>(items[i]);
    }
    /// The egg in hand (1 to 4), or 0.
    int heldEgg() const;

    int recipeProgress = 0;
    bool firstMixFlag = false;
    bool inBowlFlag = false;

    // Resting points, in layer coordinates.
    ck::Vec2 eggHome[4];
    ck::Vec2 yolkSpot[4];
    ck::Vec2 itemHome[5];

    ck::Sprite* bowlBack = nullptr;
    ck::Sprite* butterMelt = nullptr;
    /// 0 shows the milk (later the floured batter); 1 to 4 are the mixing layers.
    ck::Sprite* batter[5] = {};
    ck::Sprite* milkStream = nullptr;
    ck::Sprite* butterStream = nullptr;
    ck::Sprite* flourHeap = nullptr;
    ck::ParticleSystem* sugarStream = nullptr;
    ck::Sprite* bowlFront = nullptr;
    ck::Sprite* eggStand = nullptr;
    ck::Sprite* eggs[4] = {};
    ck::Sprite* yolks[4] = {};
    ck::Sprite* dragEgg = nullptr;
    ck::Sprite* crackAnim = nullptr;
    /// Sugar, butter, milk, mixer, flour.
    ck::Sprite* items[5] = {};
    ck::Sprite* butterLump = nullptr;
    ck::Sprite* butterRim = nullptr;
    ck::Sprite* mixer = nullptr;
    ck::ParticleSystem* flourStream = nullptr;
    /// Stands for the mixer's blades; only its box matters (it sits behind the background).
    ck::Sprite* mixProbe = nullptr;

private:
    void goToStep(Step s) { LevelBase::goToStep(int(s)); }
    void onTouchBegan(ck::Vec2 p) override;
    void onTouchMoved(ck::Vec2 p) override;
    void onTouchEnded(ck::Vec2 p) override;

    void dropEgg(int i);
    void dropSugar();
    void dropButter();
    void dropMilk();
    void dropFlour();
    void dragMixer(ck::Vec2 p);
    bool probeInBatter() const;
    /// A mixing step while the mixer rests in the bowl (unless the recipe is strict).
    void mixHeldStill();
    StillMixer stillMixer;
    void releaseMixer();
    void endMixingPass();
    void slideIn(ck::Sprite* item, int k, double wait);
};
