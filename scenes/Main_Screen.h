#pragma once
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/particles/ParticleSnow.h"
#include "engine/particles/ParticleSystem.h"

#include <memory>
#include <string>
#include <vector>

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace Main_Screen_names {
inline constexpr const char* scene = "Main_Screen";
inline constexpr const char* playButton = "playButton";
/// The scene play leads to, by its registered name (the levels stand above the scenes).
inline constexpr const char* firstLevel = "level_1";
} // namespace Main_Screen_names

/// The title screen: music, snow, a bouncing entrance; taps on the title (a jingle), the
/// sound button (music on or off) and play (into Level 1). Back asks for the exit dialog.
class Main_Screen : public ck::Layer {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;
    /// The pictures this scene shows (to decode ahead of time).
    static std::vector<std::string> images();

    void Entery_Effect();
    void set_touch_on();
    void enableKeypad();

private:
    void onTouchesBegan(const std::vector<ck::Touch*>& touches);
    void onKeyReleased(ck::KeyCode key);
    void pressAnimation(ck::Node* node);

    ck::KeyListener* keyboardListener = nullptr;
    ck::TouchListener* touchListener = nullptr;
    ck::Sprite* background = nullptr;
    ck::ParticleSnow* snow = nullptr;
    ck::Sprite* title = nullptr;
    ck::Sprite* playButton = nullptr;
    ck::Sprite* soundButton = nullptr;
    ck::ParticleSystem* celebrationBurst = nullptr;
};
