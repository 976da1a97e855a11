/*
 * Works out where a draw command's quad lands on the target, from the box around the texture's
 * four transformed corners. One method turns that box into a clipped area for costing, the other
 * into a yes or no with a margin. Both count a command without a texture as drawing nothing.
 */
#include "engine/particles/ParticleBudget.h"

#include <algorithm>
#include <cmath>

namespace ck {
namespace {

// The bounding box of the command's quad in target pixels.
struct QuadBounds {
    // Starts inside out, so the first corner replaces all four sides.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
};

// The texture must not be null; both callers check first.
QuadBounds boundsOf(const DrawCommand& command) {
    const double w = command.texture->width(), h = command.texture->height();
    const AffineTransform& t = command.transform;
    QuadBounds b;
    for (double u : {0.0, w})
        for (double v : {0.0, h}) {
            const double x = t.a * u + t.c * v + t.tx, y = t.b * u + t.d * v + t.ty;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

} // namespace

double ParticleBudget::cover(const DrawCommand& command, int frameWidth, int frameHeight) {
    if (!command.texture) return 0;
    const QuadBounds b = boundsOf(command);
    // A box from -20 to 30 on a frame 100 wide gives 30 - 0 = 30.
    const double cw = std::min(b.right, double(frameWidth)) - std::max(b.left, 0.0);
    const double ch = std::min(b.bottom, double(frameHeight)) - std::max(b.top, 0.0);
    // Both sides are tested because two negative ones would multiply to a positive area.
    return cw > 0 && ch > 0 ? cw * ch : 0;
}

bool ParticleBudget::reaches(const DrawCommand& command, const PixelBox& target) {
    if (!command.texture) return false;
    const QuadBounds b = boundsOf(command);
    const AffineTransform& t = command.transform;
    // One texel's box on the target is |a|+|c| wide and |b|+|d| high; at scale 4 the margin is 4/2
    // + 1 = 3.
    const double texel = std::max(std::abs(t.a) + std::abs(t.c), std::abs(t.b) + std::abs(t.d));
    const double margin = texel / 2 + 1;
    // Written so that a NaN reaches: what cannot be placed is for the compositor to refuse.
    return !(b.right + margin < target.x0 || b.left - margin > target.x1 ||
             b.bottom + margin < target.y0 || b.top - margin > target.y1);
}

} // namespace ck
