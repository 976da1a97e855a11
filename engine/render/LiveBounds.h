#pragma once
// The box of a texture's non-zero texels: turned rows are cut to where they may read it.
#include <cstdint>

namespace ck {

/// The box of texels [x0, x1] x [y0, y1] that holds every non-zero texel of an image.
struct LiveBounds {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x0 > x1 || y0 > y1; }
    /// Found by reading the clear rows above and below and each row's clear ends only.
    static LiveBounds of(const uint32_t* pixels, int width, int height);
};

} // namespace ck
