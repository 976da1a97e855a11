#pragma once
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

#include <memory>

/// The end scene: the photo of the finished dessert, snow, home and more-apps buttons.
class Game_Over_Scean : public ck::Layer {
public:
    static std::unique_ptr<ck::Scene> createScene();
    bool init() override;
};
