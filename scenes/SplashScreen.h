#pragma once
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/ui/ProgressTimer.h"

#include <memory>
#include <string>
#include <vector>

// --- Names other code finds this scene's nodes and pictures by (the autoplayer) -----------
namespace SplashScreen_names {
inline constexpr const char* scene = "SplashScreen";
} // namespace SplashScreen_names

/// The loading splash: a bar that fills in 3 s; the ad layer comes up at 1.0 s; at 3.1 s the
/// ad kit starts and the main screen replaces the splash. Touches do nothing.
class SplashScreen : public ck::Layer {
public:
    static std::unique_ptr<ck::Scene> createScene();
    /// The pictures it shows, for decoding them ahead.
    static std::vector<std::string> images();
    bool init() override;
    void gotoHome();

private:
    ck::Sprite* background = nullptr;
    ck::Sprite* loadingBarFrame = nullptr;
    ck::ProgressTimer* progressBar = nullptr;
};
