#pragma once
#include "levels/LevelBase.h"

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace level_3_names {
inline constexpr const char* scene = "level_3";
inline constexpr const char* ovenSwitch = "ovenSwitch";
/// The switch's picture while the oven bakes.
inline constexpr const char* ovenOnImage = "ovan_On.png";
inline constexpr const char* shelf = "shelf";
/// The hand mixer while it is in the bowl.
inline constexpr const char* mixer = "mixer";
/// The invisible point under the mixer that must meet the batter.
inline constexpr const char* mixProbe = "mixProbe";
} // namespace level_3_names

/// The third recipe step: pour the batter into the big bowl, mix it with the hand mixer, pour
/// it into the cupcake tray, bake the tray in the oven and serve the cupcakes on a plate.
///
/// The oven keeps its state in opacities that all look opaque: the door (252 shut and dead,
/// 255 shut and ready to open, 253 open, 254 open with the tray inside), the switch (253 dead,
/// 255 ready, 254 baking, 250 done) and the tray (254 dead, 255 pickable, 253 in the oven,
/// 250 out of the oven with the cupcakes on it). The tray's tag is 10 while it is inside.
class level_3 : public LevelBase {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;

    void first_effect() override;
    void hint_action() override;
    void milk_Sound();
    /// One mixing step; the step after all five layers are done ends the mixing.
    void chack_Flaver_mix();

    // What the held item index means here.
    enum Held { kNothing = 0, kSmallBowl = 1, kMixer = 2, kBigBowl = 3, kTray = 4, kCupcakes = 5 };

    bool inBowlFlag = false;

    ck::Sprite* ovenBody = nullptr;
    ck::Sprite* ovenLamp = nullptr;
    ck::Sprite* ovenDial = nullptr;
    ck::Sprite* ovenDoor = nullptr;
    ck::Sprite* ovenSwitch = nullptr;
    ck::Sprite* shelf = nullptr;
    ck::Sprite* bowlBack = nullptr;
    ck::Sprite* flourHeap = nullptr;
    /// 0 to 3 are the mixing layers; 4 shows the poured batter.
    ck::Sprite* batter[5] = {};
    ck::Sprite* pourStream = nullptr;
    ck::Sprite* bowlRim = nullptr;
    ck::Sprite* bowlFront = nullptr;
    ck::Sprite* smallBowl = nullptr;
    ck::Sprite* smallBowlBatter = nullptr;
    ck::Sprite* smallBowlRim = nullptr;
    ck::Sprite* mixerItem = nullptr;
    ck::Sprite* mixer = nullptr;
    ck::Sprite* mixProbe = nullptr;
    ck::Sprite* tray = nullptr;
    ck::Sprite* trayBatter = nullptr;
    ck::ParticleSystem* steam = nullptr;
    ck::Sprite* servingPlate = nullptr;
    ck::Sprite* cupcakes = nullptr;

private:
    void onTouchBegan(ck::Vec2 p) override;
    void onTouchMoved(ck::Vec2 p) override;
    void onTouchEnded(ck::Vec2 p) override;

    void addOven();
    void addBigBowl();
    void addSmallBowl();
    void addMixer();
    void addTrayAndPlate();

    bool probeInBowl() const;
    /// A step ends by counting on, not by naming the next step: the door may be opened
    /// before the big bowl's pour, and the count then runs ahead of the recipe's order.
    void nextStep() { goToStep(stepCounter + 1); }

    void pourSmallBowl();
    void pourBigBowl();

    void dragMixer(ck::Vec2 p);
    void endMixing();
    void releaseMixer();

    void tapDoor();
    void pickTray();
    void dragTray(ck::Vec2 p);
    void tapSwitch();
    /// The switch dips and comes back up.
    void pressSwitch();

    void serveCupcakes(ck::Vec2 p);
    void releaseCupcakes();
};
