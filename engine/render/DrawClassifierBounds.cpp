#include "engine/render/DrawClassifierBounds.h"

#include <algorithm>

namespace ck {
namespace {

// Pictures remembered before the ones no longer alive are dropped.
constexpr size_t kPruneAt = 512;

PixelBox scan(const Texture& t) {
    const int w = t.width(), h = t.height();
    const uint32_t* px = t.pixels();
    PixelBox b{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + size_t(y) * w;
        int first = 0;
        while (first < w && row[first] == 0)
            ++first;
        if (first == w) continue;
        int last = w - 1;
        while (row[last] == 0)
            --last;
        b.x0 = std::min(b.x0, first), b.x1 = std::max(b.x1, last + 1);
        b.y0 = std::min(b.y0, y), b.y1 = y + 1;
    }
    if (b.empty()) return {};
    return b;
}

} // namespace

PixelBox ContentBounds::of(const std::shared_ptr<Texture>& texture) {
    const PixelBox full{0, 0, texture->width(), texture->height()};
    // A picture drawn into at run time may change every frame: scanning it each time would cost
    // more than the pixels it saves.
    if (texture->sourcePath().empty() || texture->isEmpty()) return full;
    auto it = m_seen.find(texture.get());
    if (it != m_seen.end() && !it->second.texture.expired() &&
        it->second.revision == texture->revision())
        return it->second.bounds;
    if (m_seen.size() >= kPruneAt)
        std::erase_if(m_seen, [](const auto& entry) { return entry.second.texture.expired(); });
    Seen& seen = m_seen[texture.get()];
    seen = {texture, texture->revision(), scan(*texture)};
    return seen.bounds;
}

} // namespace ck
