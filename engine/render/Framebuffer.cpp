#include "engine/render/Framebuffer.h"

#include <pixman.h>

#include <algorithm>

namespace ck {

void Framebuffer::clear(Color4B color) {
    auto mul = [&](uint8_t c) { return (uint32_t(c) * color.a + 127) / 255; };
    uint32_t p = uint32_t(color.a) << 24 | mul(color.r) << 16 | mul(color.g) << 8 | mul(color.b);
    Texture& t = *m_texture;
    if (t.isEmpty()) return;
    t.markChanged();
    // pixman's fill (stride in 32-bit words) runs several times faster than a store loop.
    if (!pixman_fill(t.pixels(), t.width(), 32, 0, 0, t.width(), t.height(), p))
        std::fill(t.pixels(), t.pixels() + size_t(t.width()) * t.height(), p);
}

} // namespace ck
