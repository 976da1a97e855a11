/*
 * Centres a design-sized scene by anchor and position together, leaving its content origin at (0,
 * 0).
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace ck {

Scene::Scene() {
    Size d = Director::instance().designSize();
    setContentSize(d);
    setAnchorPoint({0.5f, 0.5f});
    setPosition(d.width / 2, d.height / 2);
}

} // namespace ck
