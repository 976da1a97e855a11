#include "engine/render/DrawClassifierBounds.h"

namespace ck {

PixelBox contentBox(const Texture& texture) {
    const PixelBox full{0, 0, texture.width(), texture.height()};
    // A picture drawn into at run time may change every frame: scanning it each time would cost
    // more than the pixels it saves.
    if (texture.sourcePath().empty() || texture.isEmpty()) return full;
    const LiveBounds live = texture.liveBounds();
    if (live.empty()) return {};
    return {live.x0, live.y0, live.x1 + 1, live.y1 + 1};
}

} // namespace ck
