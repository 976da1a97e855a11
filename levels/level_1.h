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

    void arrive(int k);
    void stir(ck::Vec2 p);
    void complete();
    ck::Sprite* item(int k) const { return items[k - 1]; }
};
