#pragma once
#include "levels/LevelBase.h"

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace level_4_names {
inline constexpr const char* scene = "level_4";
inline constexpr const char* cake = "cake";
/// The cake's picture after that many cuts, from 1 (uncut) to 12.
inline constexpr const char* cakeFrameImage = "plate_mix_main_%d.png";
/// The two arrows that show a cut.
inline constexpr const char* arrow1 = "arrow1";
inline constexpr const char* arrow2 = "arrow2";
/// Where a swipe begins and where it ends.
inline constexpr const char* startGate = "startGate";
inline constexpr const char* endGate = "endGate";
} // namespace level_4_names

/// The fourth recipe step: eleven cuts across the baked cake. An arrow shows each cut; the
/// child swipes from a start gate to an end gate (two hit areas under the background) and the
/// cake shows the next of twelve frames.
class level_4 : public LevelBase {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;

    void first_effect() override;
    void hint_action() override;
    void arrow_action();

    /// The swipe in hand: across the cake (the first four cuts) or along it.
    enum class Held { Nothing = 0, CrossCut = 1, LengthCut = 2 };
    /// One step: the same hand shows every cut; `cutIndex` counts the cuts within it.
    enum class Step { Cutting = 1 };

    Held heldItem() const { return held<Held>(); }
    Step step() const { return Step(stepNumber()); }
    level_marks::StartGate startGateState() const {
        return level_marks::tagOf<level_marks::StartGate>(startGate);
    }

    /// The cut the arrows show, from 1; 12 once the last is made.
    int cutIndex = 0;
    /// Arrow positions per cut, already converted (index 1 to 11).
    ck::Vec2 cutPoints[12] = {};
    int cutAngles[12] = {};

    ck::Sprite* cakeBase = nullptr;
    ck::Sprite* cake = nullptr;
    ck::Sprite* arrow1 = nullptr;
    ck::Sprite* arrow2 = nullptr;
    ck::Sprite* startGate = nullptr;
    ck::Sprite* endGate = nullptr;

private:
    void goToStep(Step s) { LevelBase::goToStep(int(s)); }
    void onTouchBegan(ck::Vec2 p) override;
    void onTouchMoved(ck::Vec2 p) override;
    void onTouchEnded(ck::Vec2 p) override;
    void makeCut();
    /// Where cut c's swipe begins and ends (its start and end gates), in layer points.
    void gatePoints(int c, ck::Vec2& start, ck::Vec2& end) const;
};
