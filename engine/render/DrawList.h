#pragma once
#include "engine/base/Math.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace ck {

enum class BlendMode { Normal, Additive };

/// One textured quad for the compositor.
struct DrawCommand {
    std::shared_ptr<Texture> texture; // keeps the pixels alive until drawn
    /// Maps texture pixel space (u right, v down, origin top-left) into target pixel space
    /// (x right, y down, origin top-left).
    AffineTransform transform;
    uint8_t opacity = 255;
    Color3B tint = Color3B::white();
    BlendMode blend = BlendMode::Normal;
    /// Particles: draw the solid `color` through the texture's alpha instead of its colours.
    bool colorize = false;
    Color4B color;
};

using DrawList = std::vector<DrawCommand>;

} // namespace ck
