#pragma once
#include "engine/core/Scene.h"

#include <memory>

namespace ck {

class Sprite;

/// A small scene that proves the window without the game: a background, a button that plays a
/// sound, a cupcake that follows the finger and a burst of sparks at every touch. Registered as
/// "demo" by `registerDemoScene` (the test programs and `tests/cupcake-kitchen-demo`, with
/// `--start-scene demo`); the back key ends the run. Images missing from the assets folder are
/// replaced by drawn shapes, so it works on an empty folder too. Not part of the shipped game.
class DemoScene : public Scene {
public:
    DemoScene();
    static std::unique_ptr<Scene> create();

    void onEnter() override;

private:
    void burst(Vec2 at);

    Sprite* m_cupcake = nullptr;
};

/// Adds "demo" to the scene registry (once is enough: the registry outlives every run).
void registerDemoScene();

} // namespace ck
