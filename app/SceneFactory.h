#pragma once
#include "engine/core/Scene.h"

#include <memory>
#include <new>

/// Every scene of the game is made the same way: a new scene, a new layer of class L set up by
/// its `init`, and the layer added only when its set-up succeeded. The scene and the layer both
/// carry the layer's class name, which the trace and `--start-scene` use.
template <class L> std::unique_ptr<ck::Scene> makeScene(const char* className) {
    auto scene = ck::Scene::create();
    scene->setName(className);
    std::unique_ptr<L> layer(new (std::nothrow) L());
    if (layer && layer->init()) {
        layer->setName(className);
        scene->addChild(std::move(layer));
    }
    return scene;
}
