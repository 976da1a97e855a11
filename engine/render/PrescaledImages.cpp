#include "engine/render/PrescaledImages.h"

#include <pixman.h>

#include <algorithm>
#include <functional>

namespace ck {

size_t PrescaledImages::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.texture);
    for (uint64_t v : {uint64_t(k.revision), uint64_t(uint32_t(k.a)), uint64_t(uint32_t(k.d)),
                       uint64_t(uint32_t(k.tx)), uint64_t(uint32_t(k.ty)),
                       uint64_t(uint32_t(k.width)) << 32 | uint32_t(k.height)})
        h = (h ^ std::hash<uint64_t>()(v)) * 0x100000001b3ull;
    return h;
}

void PrescaledImages::beginDraw() {
    ++m_draw;
    m_madePixels = 0;
    while (!m_lru.empty() && m_draw - m_lru.back().lastUsed > kIdleDraws)
        drop(std::prev(m_lru.end()));
    // Only last draw's sightings can become a copy now.
    for (auto it = m_seen.begin(); it != m_seen.end();)
        it = m_draw - it->second.draw > 1 ? m_seen.erase(it) : std::next(it);
}

const Texture* PrescaledImages::find(const std::shared_ptr<Texture>& owner, const Texture& texture,
                                     const pixman_transform_t& boxToTexture, int width, int height,
                                     size_t redrawn) {
    const Key key{&texture,
                  texture.revision(),
                  boxToTexture.matrix[0][0],
                  boxToTexture.matrix[1][1],
                  boxToTexture.matrix[0][2],
                  boxToTexture.matrix[1][2],
                  width,
                  height};
    if (auto found = m_copies.find(key); found != m_copies.end()) {
        auto it = found->second;
        if (it->owner.lock() == owner) {
            it->lastUsed = m_draw;
            m_lru.splice(m_lru.begin(), m_lru, it);
            if (!makeMore(*it, texture, boxToTexture)) return nullptr;
            return it->pixels.get();
        }
        drop(it); // another texture now lives where that one was
    }
    const size_t pixels = size_t(width) * size_t(height);
    const size_t bytes = pixels * 4;
    if (bytes > kBytes) return nullptr;
    // Summed over the draws in a row the placement is seen in: a sprite that moves starts again.
    auto [at, isNew] = m_seen.try_emplace(key, Sighting{m_draw, 0});
    Sighting& seen = at->second;
    const bool seenBefore = !isNew && seen.draw + 1 == m_draw;
    seen.redrawn = (seenBefore ? seen.redrawn : 0) + std::min(redrawn, pixels);
    seen.draw = m_draw;
    // Copies made in one draw are bounded, so a scene's first frames do not pay for all of
    // them at once: the rest wait for the next draws.
    const size_t budget = m_pixelsPerDraw ? m_pixelsPerDraw : kPixelsMadePerDraw;
    const bool overBudget =
        m_madePixels > 0 && m_madePixels + (m_pixelsPerDraw ? 1 : pixels) > budget;
    if (!seenBefore || 2 * seen.redrawn < pixels || overBudget) return nullptr;
    // Room is made only from copies no longer drawn: evicting what this frame or the last one
    // drew would only make them again, every frame.
    while (m_bytes + bytes > kBytes) {
        if (m_lru.empty() || m_draw - m_lru.back().lastUsed <= 1) return nullptr;
        drop(std::prev(m_lru.end()));
    }
    m_seen.erase(at);
    m_lru.push_front({key, owner, std::make_unique<Texture>(width, height), m_draw});
    m_copies.emplace(key, m_lru.begin());
    m_bytes += bytes;
    if (!makeMore(m_lru.front(), texture, boxToTexture)) return nullptr;
    return m_lru.front().pixels.get();
}

bool PrescaledImages::makeMore(Copy& copy, const Texture& texture,
                               const pixman_transform_t& boxToTexture) {
    Texture& pixels = *copy.pixels;
    const int height = pixels.height();
    if (copy.rowsMade == height) return true;
    const size_t width = size_t(pixels.width());
    int rows = height - copy.rowsMade;
    if (m_pixelsPerDraw) {
        // Whole rows within what is left of this draw's budget, one at least.
        const size_t left = m_madePixels < m_pixelsPerDraw ? m_pixelsPerDraw - m_madePixels : 0;
        rows = std::clamp(int(std::min<size_t>(left / width, size_t(rows))), 1, rows);
    }
    make(texture, boxToTexture, pixels, copy.rowsMade, copy.rowsMade + rows);
    copy.rowsMade += rows;
    m_madePixels += size_t(rows) * width;
    return copy.rowsMade == height;
}

void PrescaledImages::make(const Texture& texture, const pixman_transform_t& boxToTexture,
                           Texture& copy, int y0, int y1) {
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, texture.width(), texture.height(),
                                 const_cast<uint32_t*>(texture.pixels()), texture.width() * 4);
    pixman_image_set_transform(src, &boxToTexture);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    // A band of rows samples the texture exactly where the whole copy's rows would.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, copy.pixmanImage(), 0, y0, 0, 0, 0, y0,
                             copy.width(), y1 - y0);
    pixman_image_unref(src);
}

void PrescaledImages::drop(std::list<Copy>::iterator it) {
    m_bytes -= size_t(it->key.width) * size_t(it->key.height) * 4;
    // The key lives inside the list node, so the map entry goes before the node does.
    m_copies.erase(it->key);
    m_lru.erase(it);
}

void PrescaledImages::clear() {
    m_lru.clear();
    m_copies.clear();
    m_seen.clear();
    m_bytes = 0;
}

} // namespace ck
