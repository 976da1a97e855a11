#include "engine/render/LiveBounds.h"

#include <cstddef>

namespace ck {

LiveBounds LiveBounds::of(const uint32_t* pixels, int width, int height) {
    LiveBounds b;
    auto rowOf = [&](int y) { return pixels + size_t(y) * width; };
    auto anyIn = [&](int y) {
        uint32_t any = 0;
        for (const uint32_t *p = rowOf(y), *end = p + width; p < end; ++p)
            any |= *p;
        return any != 0;
    };
    int top = 0, bottom = height - 1;
    while (top < height && !anyIn(top))
        ++top;
    if (top == height) return b;
    while (bottom > top && !anyIn(bottom))
        --bottom;
    b.y0 = top, b.y1 = bottom, b.x0 = width, b.x1 = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* row = rowOf(y);
        for (int x = 0; x < b.x0; ++x)
            if (row[x]) {
                b.x0 = x;
                break;
            }
        for (int x = width - 1; x > b.x1; --x)
            if (row[x]) {
                b.x1 = x;
                break;
            }
    }
    return b;
}

} // namespace ck
