/*
 * Copies the director's design size once, at construction, with a lower-left anchor.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"

namespace ck {

Layer::Layer() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().designSize());
}

} // namespace ck
