#pragma once
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/particles/ParticleSnow.h"

#include <memory>
#include <string>
#include <vector>

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace Game_Over_Scean_names {
inline constexpr const char* scene = "Game_Over_Scean";
inline constexpr const char* homeButton = "homeButton";
} // namespace Game_Over_Scean_names

/// The end scene: the photo of the finished dessert on its own background with falling snow,
/// a home button and a more-apps button. Back leads home, or closes the review prompt.
class Game_Over_Scean : public ck::Layer {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;
    /// The pictures this scene shows besides the photo (to decode ahead of time).
    static std::vector<std::string> images();

    ck::TouchListener* touchListener = nullptr;
    ck::KeyListener* keyboardListener = nullptr;
    ck::Sprite* background = nullptr;
    ck::ParticleSnow* snow = nullptr;
    ck::Sprite* picture = nullptr;
    ck::Sprite* moreAppsButton = nullptr;
    ck::Sprite* homeButton = nullptr;

private:
    void onTouchBegan(ck::Vec2 p);
    void onKeyReleased(ck::KeyCode key);
};
