/*
 * Builds a textured draw command for a test and copies a finished frame's pixels out for
 * comparison.
 */
#pragma once
// What the compositor tests build their frames from.
#include "engine/render/DrawList.h"
#include "engine/render/Framebuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ck::test {

inline DrawCommand command(std::shared_ptr<Texture> t, AffineTransform transform) {
    DrawCommand c;
    c.texture = std::move(t);
    c.transform = transform;
    return c;
}

// The copy runs row by row and stays valid after fb is redrawn or destroyed.
inline std::vector<uint32_t> pixelsOf(const Framebuffer& fb) {
    const Texture& t = fb.texture();
    return {t.pixels(), t.pixels() + size_t(t.width()) * t.height()};
}

} // namespace ck::test
