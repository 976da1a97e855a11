#pragma once
#include "engine/render/PixelBox.h"
#include "engine/render/Texture.h"

namespace ck {

/// Where a picture has anything to draw: texels [x0, x1) × [y0, y1) holding every non-zero one
/// (empty: none does). Drawn normally or added, a zero texel (and a sample that reads only zero
/// texels) leaves the target as it was, so the rest of the sprite's box needs neither drawing nor
/// redrawing when it moves. Pictures read from files are looked at once per change (the
/// texture keeps the answer); others (drawn into at run time) count as full.
PixelBox contentBox(const Texture& texture);

} // namespace ck
