#include "engine/particles/ParticleBudget.h"

#include <algorithm>

namespace ck {

double ParticleBudget::cover(const DrawCommand& command, int frameWidth, int frameHeight) {
    if (!command.texture) return 0;
    const double w = command.texture->width(), h = command.texture->height();
    const AffineTransform& t = command.transform;
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (double u : {0.0, w})
        for (double v : {0.0, h}) {
            const double x = t.a * u + t.c * v + t.tx, y = t.b * u + t.d * v + t.ty;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    const double cw = std::min(right, double(frameWidth)) - std::max(left, 0.0);
    const double ch = std::min(bottom, double(frameHeight)) - std::max(top, 0.0);
    return cw > 0 && ch > 0 ? cw * ch : 0;
}

} // namespace ck
