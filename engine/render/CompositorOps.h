#pragma once
// What the compositor's parts hand one another for one frame: each draw command resolved once
// (the classifier), then drawn by every band (the band drawer) from the same read-only list.
#include "engine/base/Math.h"
#include "engine/render/Texture.h"

#include <pixman.h>

#include <algorithm>
#include <cstdint>

namespace ck {

// Who samples the texture. pixman's SIMD paths cover plain copies and upright scaling drawn
// normally; rotated quads, and upright scaling blended additively or colorized, fall to its C
// paths at 5 to 13 ns a pixel, so those are sampled and blended by our row sampler, which
// reproduces pixman's arithmetic byte for byte. Where our sampler draws upright rows faster
// than pixman (AVX2, and WebAssembly, where pixman has no vector code), moving upright sprites
// that no pre-scaled copy serves go to it too.
enum class Sampler { Pixman, Bilinear, BilinearPad };

// One draw command resolved once per frame, shared read-only by every band.
struct Op {
    const Texture* texture = nullptr; // tinted copy when tinted
    pixman_op_t op = PIXMAN_OP_OVER;
    bool transformed = false;
    pixman_transform_t transform{}; // box-local target pixel -> texture pixel
    pixman_filter_t filter = PIXMAN_FILTER_NEAREST;
    pixman_repeat_t repeat = PIXMAN_REPEAT_NONE;
    int offsetX = 0, offsetY = 0;       // untransformed: where texture pixel (0, 0) lands
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // destination box, clipped to the target
    bool hasMask = false;
    uint32_t mask = 0; // premultiplied solid: opacity mask, or the colour when colorizing
    bool colorize = false;
    uint32_t firstSpan = 0, spanCount = 0;
    Sampler sampler = Sampler::Pixman;
    bool scalable = false; // may be drawn from a copy scaled once (PrescaledImages)
    uint32_t command = 0;  // its place in the draw list
};

// Rows [y0, y1) of the target, columns [x0, x1): the part of a quad drawn in one call.
struct Span {
    int y0, y1, x0, x1;
};

// `c` premultiplied by its alpha scaled by `opacity`, as pixman's a8r8g8b8 holds it.
inline uint32_t premultiplied(Color4B c, uint8_t opacity) {
    uint32_t a = (uint32_t(c.a) * opacity + 127) / 255;
    auto mul = [a](uint8_t v) { return (uint32_t(v) * a + 127) / 255; };
    return a << 24 | mul(c.r) << 16 | mul(c.g) << 8 | mul(c.b);
}

// A fade's veil opacity as the alpha of pixman's 16-bit solid colour.
inline uint16_t veilAlphaOf(double opacity) {
    return uint16_t(std::min(opacity, 1.0) * 0xffff);
}

// An untransformed copy of a fully opaque texture drawn normally leaves exactly the texture's
// pixels, so pixman can copy them instead of blending (three times faster for a background).
inline void copyWhenOpaque(Op& op) {
    if (!op.transformed && op.op == PIXMAN_OP_OVER && !op.hasMask && !op.colorize &&
        op.sampler == Sampler::Pixman && op.texture->isOpaque())
        op.op = PIXMAN_OP_SRC;
}

} // namespace ck
