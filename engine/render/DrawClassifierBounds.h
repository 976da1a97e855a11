#pragma once
#include "engine/render/PixelBox.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ck {

/// Where a picture has anything to draw: the texels that are not all zero. Drawn normally or
/// added, a zero texel (and a sample that reads only zero texels) leaves the target as it was, so
/// the rest of the sprite's box needs neither drawing nor redrawing when it moves. Pictures read
/// from files are looked at once; others (drawn into at run time) count as full.
class ContentBounds {
public:
    /// Texels [x0, x1) × [y0, y1) of `texture` holding every non-zero one (empty: none does).
    PixelBox of(const std::shared_ptr<Texture>& texture);

private:
    struct Seen {
        std::weak_ptr<Texture> texture; // alive: the address is still this picture's
        uint64_t revision = 0;
        PixelBox bounds;
    };
    std::unordered_map<const Texture*, Seen> m_seen;
};

} // namespace ck
