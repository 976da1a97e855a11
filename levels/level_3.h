#pragma once
#include "levels/LevelBase.h"
#include "levels/StillMixer.h"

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
/// The oven keeps its state in opacity marks that all look opaque (`level_marks::DoorState`,
/// `SwitchState`, `TrayState`), and the tray's tag says whether it is inside
/// (`level_marks::TrayPlace`); the readers below name them.
class level_3 : public LevelBase {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;

    void first_effect() override;
    void hint_action() override;
    void milk_Sound();
    /// One mixing step; the step after all five layers are done ends the mixing.
    void chack_Flaver_mix();

    enum class Held { Nothing = 0, SmallBowl = 1, Mixer = 2, BigBowl = 3, Tray = 4, Cupcakes = 5 };
    /// The recipe's order (the hint table's rows). From `TrayPour` on the count runs on from
    /// the child's last step, which may run ahead of this order (see `nextStep`).
    enum class Step {
        SmallBowlPour = 1,
        Mixing = 2,
        TrayPour = 3,
        OpenDoor = 4,
        TrayIn = 5,
        CloseDoor = 6,
        SwitchOn = 7,
        SwitchOff = 8,
        OpenDoorAgain = 9,
        TrayOut = 10,
        Serve = 11,
    };

    Held heldItem() const { return held<Held>(); }
    Step step() const { return Step(stepNumber()); }
    level_marks::DoorState doorState() const {
        return level_marks::markOf<level_marks::DoorState>(ovenDoor);
    }
    level_marks::SwitchState switchState() const {
        return level_marks::markOf<level_marks::SwitchState>(ovenSwitch);
    }
    level_marks::TrayState trayState() const {
        return level_marks::markOf<level_marks::TrayState>(tray);
    }
    level_marks::TrayPlace trayPlace() const {
        return level_marks::tagOf<level_marks::TrayPlace>(tray);
    }
    /// The big bowl (its back carries the mark).
    level_marks::BowlState bowlState() const {
        return level_marks::markOf<level_marks::BowlState>(bowlBack);
    }
    level_marks::BowlState smallBowlState() const {
        return level_marks::markOf<level_marks::BowlState>(smallBowl);
    }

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
    /// The first three steps always come in order and are named where they begin.
    void goToStep(Step s) { LevelBase::goToStep(int(s)); }
    /// Every step from the big bowl's pour on ends by counting on, not by naming the next
    /// step: the door may be opened before that pour, and the count then runs ahead of the
    /// recipe's order. The hint shown is the row of the count.
    void nextStep() { LevelBase::goToStep(stepNumber() + 1); }

    void pourSmallBowl();
    void pourBigBowl();

    void dragMixer(ck::Vec2 p);
    /// A mixing step while the mixer rests in the bowl (unless the recipe is strict).
    void mixHeldStill();
    StillMixer stillMixer;
    /// One row of the default guidance (design points).
    void guide(ck::Vec2 start, ck::Vec2 end, bool blinks, ck::Vec2 circle, bool drop);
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
