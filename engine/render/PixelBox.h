/*
 * Half-open pixel rectangles where zero or crossed edges mean empty, so intersected may return
 * crossed edges and united skips empty boxes.
 */
#pragma once
#include <algorithm>

namespace ck {

/// Pixels [x0, x1) × [y0, y1) of a target, y down.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    PixelBox intersected(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    PixelBox united(const PixelBox& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    // Compares the four edges, so two empty boxes at different places are not equal.
    bool operator==(const PixelBox&) const = default;
};

} // namespace ck
