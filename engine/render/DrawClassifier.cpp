#include "engine/render/DrawClassifier.h"

#include "engine/platform/Log.h"

#include <cmath>

namespace ck {
namespace {

constexpr double kEpsilon = 1e-9;
// pixman works in 16.16 fixed point; keep every coordinate it computes well inside that.
constexpr double kFixedLimit = 30000;

// Sampled quads are drawn in strips of this many rows; a rotated one's strips are only as wide as
// the quad is there, since the bounding box of a quad turned by 45 degrees is twice its area.
// Every row costs one sampler call, so shorter strips only waste fewer pixels.
constexpr int kStripRows = 1;

bool near(double v, double target) {
    return std::abs(v - target) < kEpsilon;
}

int clampToInt(double v, int lo, int hi) {
    if (!(v > lo)) return lo; // also catches NaN
    if (v > hi) return hi;
    return int(v);
}

bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// The columns whose centres lie inside the convex `quad` for some row centre in [yTop, yBottom].
bool stripColumns(const double (&qx)[4], const double (&qy)[4], double yTop, double yBottom,
                  double& xMin, double& xMax) {
    xMin = INFINITY, xMax = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        if (qy[i] >= yTop && qy[i] <= yBottom)
            xMin = std::min(xMin, qx[i]), xMax = std::max(xMax, qx[i]);
        // One-row strips meet the edges on one line: the same crossing need not be found twice.
        const int lines = yTop == yBottom ? 1 : 2;
        for (int k = 0; k < lines; ++k) {
            const double line = k == 0 ? yTop : yBottom;
            if ((qy[i] - line) * (qy[j] - line) < 0) {
                double x = qx[i] + (qx[j] - qx[i]) * (line - qy[i]) / (qy[j] - qy[i]);
                xMin = std::min(xMin, x), xMax = std::max(xMax, x);
            }
        }
    }
    return xMin <= xMax;
}

// The texture, blend and mask of `cmd`; false when it draws nothing.
bool resolveLook(const DrawCommand& cmd, Op& op) {
    op.texture = cmd.colorize || cmd.tint == Color3B::white()
                     ? cmd.texture.get()
                     : cmd.texture->tinted(cmd.tint).get(); // kept alive by the source
    op.op = cmd.blend == BlendMode::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    op.colorize = cmd.colorize;
    if (cmd.colorize) {
        op.mask = premultiplied(cmd.color, cmd.opacity);
        if (op.mask == 0) return false;
    } else if (cmd.opacity < 255) {
        op.hasMask = true;
        op.mask = uint32_t(cmd.opacity) << 24;
    }
    return true;
}

// Where a command lands in target pixels before clipping, and how it is drawn.
struct Placement {
    double x0, y0, x1, y1;
    double quadX[4], quadY[4]; // the quad's corners (rotated quads only)
    bool strips = false;       // drawn by our row sampler, in strips
    bool clipStrips = false;   // each strip only as wide as the quad is there
    bool axisAligned = false;
};

// Rounded to the nearest pixel: a plain copy, sharp and the fastest path.
bool placeCopy(const AffineTransform& t, double w, double h, Op& op, Placement& at) {
    double rx = std::floor(t.tx + 0.5), ry = std::floor(t.ty + 0.5);
    if (std::abs(rx) > 1e8 || std::abs(ry) > 1e8) return false;
    op.offsetX = int(rx);
    op.offsetY = int(ry);
    at.x0 = rx, at.y0 = ry, at.x1 = rx + w, at.y1 = ry + h;
    return true;
}

// Quarter turns and mirrors: snap texel centres onto pixel centres and copy each pixel exactly,
// as the eye expects from an unscaled image.
void placeQuarterTurn(AffineTransform& t, double w, double h, Op& op, Placement& at) {
    t.a = std::round(t.a), t.b = std::round(t.b), t.c = std::round(t.c), t.d = std::round(t.d);
    double cx = t.a * 0.5 + t.c * 0.5 + t.tx, cy = t.b * 0.5 + t.d * 0.5 + t.ty;
    t.tx += std::floor(cx) + 0.5 - cx;
    t.ty += std::floor(cy) + 0.5 - cy;
    op.transformed = true;
    op.filter = PIXMAN_FILTER_NEAREST;
    double xa = t.tx, xb = t.a * w + t.c * h + t.tx;
    double ya = t.ty, yb = t.b * w + t.d * h + t.ty;
    at.x0 = std::round(std::min(xa, xb)), at.x1 = std::round(std::max(xa, xb));
    at.y0 = std::round(std::min(ya, yb)), at.y1 = std::round(std::max(ya, yb));
}

// The corners of texels [u0, u1) × [v0, v1) in the target, and their bounding box.
void cornersOf(const AffineTransform& t, double u0, double v0, double u1, double v1,
               double (&qx)[4], double (&qy)[4], double& x0, double& y0, double& x1, double& y1) {
    const double px[4] = {u0, u1, u1, u0}, py[4] = {v0, v0, v1, v1};
    x0 = y0 = INFINITY, x1 = y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        qx[i] = t.a * px[i] + t.c * py[i] + t.tx;
        qy[i] = t.b * px[i] + t.d * py[i] + t.ty;
        x0 = std::min(x0, qx[i]), x1 = std::max(x1, qx[i]);
        y0 = std::min(y0, qy[i]), y1 = std::max(y1, qy[i]);
    }
}

// The quad's corners, pushed out by `inset` texels, and their bounding box.
void corners(const AffineTransform& t, double w, double h, double inset, Placement& at) {
    cornersOf(t, -inset, -inset, w + inset, h + inset, at.quadX, at.quadY, at.x0, at.y0, at.x1,
              at.y1);
}

// Texels beyond this many from the non-zero ones are read by no sample that reads a non-zero one
// (bilinear reads the two texels either side of a sample point): half a texel, and as much again
// for the rounding of pixman's fixed point.
constexpr double kContentMargin = 1;

// The target pixels that can be drawn into at all by `op` (placed by `t`) when only `content`
// of its texture is non-zero; the rest of the box samples zero texels only. Where the content
// reaches the texture's edge, an edge-extended sample reads it however far out: that side stays.
PixelBox contentPixels(const AffineTransform& t, const Op& op, const PixelBox& content, double w,
                       double h, double (&qx)[4], double (&qy)[4]) {
    const PixelBox box{op.x0, op.y0, op.x1, op.y1};
    if (!op.transformed) {
        return box.intersected({op.offsetX + content.x0, op.offsetY + content.y0,
                                op.offsetX + content.x1, op.offsetY + content.y1});
    }
    const bool padded = op.repeat == PIXMAN_REPEAT_PAD;
    const double reach = padded ? 1e6 : 0.5;
    const double u0 = content.x0 > 0 ? content.x0 - kContentMargin : -reach;
    const double v0 = content.y0 > 0 ? content.y0 - kContentMargin : -reach;
    const double u1 = content.x1 < w ? content.x1 + kContentMargin : w + reach;
    const double v1 = content.y1 < h ? content.y1 + kContentMargin : h + reach;
    double x0, y0, x1, y1;
    cornersOf(t, std::max(u0, -reach), std::max(v0, -reach), std::min(u1, w + reach),
              std::min(v1, h + reach), qx, qy, x0, y0, x1, y1);
    // Whole pixels around it, with one more of slack for the pixel centres.
    return box.intersected({clampToInt(std::floor(x0) - 1, box.x0, box.x1),
                            clampToInt(std::floor(y0) - 1, box.y0, box.y1),
                            clampToInt(std::ceil(x1) + 1, box.x0, box.x1),
                            clampToInt(std::ceil(y1) + 1, box.y0, box.y1)});
}

// Scaled or rotated: sampled bilinearly.
bool placeSampled(const DrawCommand& cmd, const AffineTransform& t, double w, double h, Op& op,
                  Placement& at) {
    if (std::abs(t.determinant()) < 1e-12) return false;
    op.transformed = true;
    op.filter = PIXMAN_FILTER_BILINEAR;
    if (at.axisAligned) {
        // Scaled upright: the pixels whose centres lie inside the quad, with edge texels
        // extended, so abutting images (a split background, the screen edge) meet without a
        // seam.
        op.repeat = PIXMAN_REPEAT_PAD;
        if (cmd.colorize || cmd.blend == BlendMode::Additive) {
            op.sampler = Sampler::BilinearPad;
            at.strips = true;
        }
        corners(t, w, h, 0, at);
        at.x0 = std::ceil(at.x0 - 0.5), at.x1 = std::ceil(at.x1 - 0.5);
        at.y0 = std::ceil(at.y0 - 0.5), at.y1 = std::ceil(at.y1 - 0.5);
    } else {
        // Rotated: bilinear reaches half a texel past the edge, fading to transparent.
        op.repeat = PIXMAN_REPEAT_NONE;
        corners(t, w, h, 0.5, at);
        at.strips = true;
        at.clipStrips = true;
        op.sampler = Sampler::Bilinear;
        at.x0 = std::floor(at.x0 - 0.5), at.x1 = std::ceil(at.x1 - 0.5);
        at.y0 = std::floor(at.y0 - 0.5), at.y1 = std::ceil(at.y1 - 0.5);
    }
    return true;
}

// The transform from box-local target pixels to texture pixels, in pixman's fixed point; false
// when the quad is shrunk so far that its coordinates leave the fixed-point range (nothing
// visible to draw).
bool setFixedTransform(const AffineTransform& t, Op& op) {
    AffineTransform inv = t.inverse();
    double ox = op.x0, oy = op.y0;
    double itx = inv.a * ox + inv.c * oy + inv.tx;
    double ity = inv.b * ox + inv.d * oy + inv.ty;
    double bw = op.x1 - op.x0 + 1, bh = op.y1 - op.y0 + 1;
    if (std::abs(inv.a) * bw + std::abs(inv.c) * bh + std::abs(itx) > kFixedLimit ||
        std::abs(inv.b) * bw + std::abs(inv.d) * bh + std::abs(ity) > kFixedLimit)
        return false;
    op.transform = {{{pixman_double_to_fixed(inv.a), pixman_double_to_fixed(inv.c),
                      pixman_double_to_fixed(itx)},
                     {pixman_double_to_fixed(inv.b), pixman_double_to_fixed(inv.d),
                      pixman_double_to_fixed(ity)},
                     {0, 0, pixman_fixed_1}}};
    return true;
}

} // namespace

bool DrawClassifier::drawable(const DrawCommand& cmd, const Texture& target) {
    if (!cmd.texture || cmd.texture->isEmpty() || cmd.opacity == 0) return false;
    if (cmd.colorize && cmd.color.a == 0) return false;
    if (cmd.texture.get() == &target) {
        if (!m_warnedSelfDraw)
            logf(LogLevel::Warning, "RENDER",
                 "a framebuffer cannot draw its own texture; command skipped");
        m_warnedSelfDraw = true;
        return false;
    }
    if (!finite(cmd.transform)) {
        if (!m_warnedBadTransform)
            logf(LogLevel::Warning, "RENDER",
                 "draw command of [%s] with a non-finite transform skipped",
                 cmd.texture->sourcePath().c_str());
        m_warnedBadTransform = true;
        return false;
    }
    return true;
}

void DrawClassifier::classify(const DrawList& list, const Texture& target) {
    const int tw = target.width(), th = target.height();
    m_ops.clear();
    m_spans.clear();
    m_boxes.assign(list.size(), {});

    for (size_t index = 0; index < list.size(); ++index) {
        const DrawCommand& cmd = list[index];
        if (!drawable(cmd, target)) continue;
        Op op;
        if (!resolveLook(cmd, op)) continue;
        const double w = op.texture->width(), h = op.texture->height();
        AffineTransform t = cmd.transform;
        Placement at;
        at.axisAligned = near(t.b, 0) && near(t.c, 0);
        const bool swapped = near(t.a, 0) && near(t.d, 0);
        bool placed;
        if (at.axisAligned && near(t.a, 1) && near(t.d, 1))
            placed = placeCopy(t, w, h, op, at);
        else if ((at.axisAligned && near(std::abs(t.a), 1) && near(std::abs(t.d), 1)) ||
                 (swapped && near(std::abs(t.b), 1) && near(std::abs(t.c), 1)))
            placeQuarterTurn(t, w, h, op, at), placed = true;
        else
            placed = placeSampled(cmd, t, w, h, op, at);
        if (!placed) continue;

        op.x0 = clampToInt(at.x0, 0, tw), op.x1 = clampToInt(at.x1, 0, tw);
        op.y0 = clampToInt(at.y0, 0, th), op.y1 = clampToInt(at.y1, 0, th);
        if (op.x0 >= op.x1 || op.y0 >= op.y1) continue;
        if (op.transformed) {
            if (!setFixedTransform(t, op)) continue;
            // Scaled upright and drawn by pixman: a copy scaled once samples the same pixels
            // (the compositor decides, once the frame knows what it redraws).
            op.scalable = at.axisAligned && !at.strips && op.filter == PIXMAN_FILTER_BILINEAR &&
                          op.transform.matrix[0][1] == 0 && op.transform.matrix[1][0] == 0;
        }
        op.command = uint32_t(index);
        // Only the part of the box the picture's non-zero texels reach is drawn, and only it
        // counts as where the command lands.
        const PixelBox content = contentBox(*cmd.texture);
        if (content.empty()) continue;
        PixelBox inner{op.x0, op.y0, op.x1, op.y1};
        if (content != PixelBox{0, 0, int(w), int(h)})
            inner = contentPixels(t, op, content, w, h, at.quadX, at.quadY);
        if (inner.empty()) continue;
        const PixelBox drawn = addSpans(op, inner, at.strips, at.clipStrips, at.quadX, at.quadY);
        if (op.spanCount > 0) {
            copyWhenOpaque(op);
            m_ops.push_back(op);
            m_boxes[index] = drawn;
        }
    }
}

PixelBox DrawClassifier::addSpans(Op& op, const PixelBox& inner, bool strips, bool clipStrips,
                                  const double (&quadX)[4], const double (&quadY)[4]) {
    op.firstSpan = uint32_t(m_spans.size());
    PixelBox drawn;
    if (!strips) {
        m_spans.push_back({inner.y0, inner.y1, inner.x0, inner.x1});
        drawn = inner;
    } else {
        // Strips start at the box top, never at a band edge, so every thread count draws the
        // same calls' worth of pixels.
        for (int ys = op.y0; ys < op.y1; ys += kStripRows) {
            int ye = std::min(ys + kStripRows, op.y1);
            if (ye <= inner.y0 || ys >= inner.y1) continue;
            int sx0 = inner.x0, sx1 = inner.x1;
            if (clipStrips) {
                double xMin, xMax;
                if (!stripColumns(quadX, quadY, ys + 0.5, ye - 0.5, xMin, xMax)) continue;
                sx0 = clampToInt(std::floor(xMin - 0.5), inner.x0, inner.x1);
                sx1 = clampToInt(std::ceil(xMax - 0.5), inner.x0, inner.x1);
            }
            if (sx0 >= sx1) continue;
            m_spans.push_back({ys, ye, sx0, sx1});
            drawn = drawn.united({sx0, ys, sx1, ye});
        }
    }
    op.spanCount = uint32_t(m_spans.size()) - op.firstSpan;
    return drawn;
}

} // namespace ck
