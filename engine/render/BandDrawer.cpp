#include "engine/render/BandDrawer.h"

#include "engine/render/LiveTiles.h"
#include "engine/render/RowSampler.h"

#include <cstring>

namespace ck {
namespace {

// Where pixman's transform puts the centre of box-local pixel (x, y), in 16.16: the same
// rounding as pixman_transform_point_3d, so rows start exactly where pixman's would.
inline int32_t samplePoint(const pixman_fixed_t (&row)[3], int x, int y) {
    int64_t whole = int64_t(row[0]) * x + int64_t(row[1]) * y + row[2];
    int64_t half = int64_t(row[0]) * 0x8000 + int64_t(row[1]) * 0x8000;
    return int32_t(whole + ((half + 0x8000) >> 16));
}

// Upright parts at most this wide are sampled row by row (see drawResampled).
constexpr int kFewColumns = 32;

// What pixman's SRC of an untransformed a8r8g8b8 picture into a8r8g8b8 does: copies the pixels.
bool isPlainCopy(const Op& op) {
    return op.op == PIXMAN_OP_SRC && !op.transformed && !op.hasMask && !op.colorize;
}

// An opaque picture copied as it is: rows of bytes. Drawing the many small boxes of a frame that
// changed in places, pixman's set-up for each call costs more than such a copy.
void copyRows(const Op& op, const std::vector<Span>& spans, Texture& target, const PixelBox& clip) {
    const Texture& tex = *op.texture;
    for (uint32_t i = op.firstSpan; i < op.firstSpan + op.spanCount; ++i) {
        const Span& span = spans[i];
        const int ya = std::max(span.y0, clip.y0), yb = std::min(span.y1, clip.y1);
        const int xa = std::max(span.x0, clip.x0), xb = std::min(span.x1, clip.x1);
        if (ya >= yb || xa >= xb) continue;
        const size_t bytes = size_t(xb - xa) * 4;
        for (int y = ya; y < yb; ++y)
            std::memcpy(target.pixels() + size_t(y) * target.width() + xa,
                        tex.pixels() + size_t(y - op.offsetY) * tex.width() + (xa - op.offsetX),
                        bytes);
    }
}

} // namespace

void BandDrawer::run(const std::vector<Op>& ops, const std::vector<Span>& spans, Texture& target,
                     const PixelBox& clip) {
    if (clip.empty()) return;
    pixman_image_t* dst = m_images.target(target);
    for (const Op& op : ops) {
        if (op.y1 <= clip.y0 || op.y0 >= clip.y1 || op.x1 <= clip.x0 || op.x0 >= clip.x1) continue;
        if (op.sampler != Sampler::Pixman)
            drawResampled(op, spans, target, clip);
        else if (isPlainCopy(op))
            copyRows(op, spans, target, clip);
        else
            drawWithPixman(op, spans, dst, clip);
    }
}

void BandDrawer::drawWithPixman(const Op& op, const std::vector<Span>& spans, pixman_image_t* dst,
                                const PixelBox& clip) {
    pixman_image_t* tex = m_images.texture(*op.texture);
    if (op.transformed) {
        pixman_image_set_transform(tex, &op.transform);
        pixman_image_set_filter(tex, op.filter, nullptr, 0);
        pixman_image_set_repeat(tex, op.repeat);
    } else {
        pixman_image_set_transform(tex, nullptr);
        pixman_image_set_filter(tex, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(tex, PIXMAN_REPEAT_NONE);
    }
    pixman_image_t* src = op.colorize ? m_images.solid(op.mask) : tex;
    pixman_image_t* mask = op.colorize ? tex : op.hasMask ? m_images.solid(op.mask) : nullptr;
    for (uint32_t i = op.firstSpan; i < op.firstSpan + op.spanCount; ++i) {
        const Span& span = spans[i];
        int ya = std::max(span.y0, clip.y0), yb = std::min(span.y1, clip.y1);
        int xa = std::max(span.x0, clip.x0), xb = std::min(span.x1, clip.x1);
        if (ya >= yb || xa >= xb) continue;
        // Transformed images are addressed in box-local pixels, so the same target pixel gets
        // the same sample point however the frame is cut up.
        int texX = op.transformed ? xa - op.x0 : xa - op.offsetX;
        int texY = op.transformed ? ya - op.y0 : ya - op.offsetY;
        int w = xb - xa, h = yb - ya;
        if (op.colorize)
            pixman_image_composite32(op.op, src, mask, dst, 0, 0, texX, texY, xa, ya, w, h);
        else
            pixman_image_composite32(op.op, src, mask, dst, texX, texY, 0, 0, xa, ya, w, h);
    }
}

// Each row is sampled and blended straight into the target.
void BandDrawer::drawResampled(const Op& op, const std::vector<Span>& spans, Texture& target,
                               const PixelBox& clip) {
    const Texture& tex = *op.texture;
    RowSampling how;
    how.pad = op.sampler == Sampler::BilinearPad;
    how.colorize = op.colorize;
    how.color = op.mask;
    how.opacity = op.hasMask ? uint8_t(op.mask >> 24) : 255;
    const RowBlend blend = op.op == PIXMAN_OP_ADD ? RowBlend::Add : RowBlend::Over;
    const auto& m = op.transform.matrix;
    const int stride = target.width();
    // Upright: every span is a whole row of the drawn part, so the rows in the clip go in one call,
    // which blends each texture row once for all the rows that read it.
    if (op.sampler == Sampler::BilinearPad && m[0][1] == 0 && m[1][0] == 0) {
        // The spans are rows of one width, one after another (or a single block).
        if (op.spanCount == 0) return;
        const Span& top = spans[op.firstSpan];
        const Span& bottom = spans[op.firstSpan + op.spanCount - 1];
        const int ya = std::max(top.y0, clip.y0), yb = std::min(bottom.y1, clip.y1);
        const int xa = std::max(top.x0, clip.x0), xb = std::min(top.x1, clip.x1);
        if (ya >= yb || xa >= xb) return;
        const int lx = xa - op.x0, ly = ya - op.y0;
        const RowSpan rows{.bits = tex.pixels(),
                           .width = tex.width(),
                           .height = tex.height(),
                           .fx = samplePoint(m[0], lx, ly),
                           .fy = samplePoint(m[1], lx, ly),
                           .dx = m[0][0],
                           .dy = 0,
                           .count = xb - xa};
        uint32_t* first = target.pixels() + size_t(ya) * stride + xa;
        if (rows.count > kFewColumns) {
            sampleUprightRowsInto(rows, m[1][1], yb - ya, how, blend, first, stride);
            return;
        }
        // A narrow part (a snowflake): the many-rows path's set-up per call costs more than
        // sampling its few pixels row by row, which gives the same bytes.
        RowSpan row = rows;
        for (int r = 0; r < yb - ya; ++r) {
            row.fy = int32_t(uint32_t(rows.fy) + uint32_t(m[1][1]) * uint32_t(r));
            sampleRowInto(row, how, blend, first + r * stride);
        }
        return;
    }
    // Turned: rows skip the texture's clear parts.
    const std::shared_ptr<const LiveTiles> live = tex.liveTiles();
    const LiveRowPlan plan(tex.liveBounds(), live.get(), how.pad, tex.width(), tex.height(),
                           m[0][0], m[1][0]);
    for (uint32_t i = op.firstSpan; i < op.firstSpan + op.spanCount; ++i) {
        const Span& span = spans[i];
        int ya = std::max(span.y0, clip.y0), yb = std::min(span.y1, clip.y1);
        int xa = std::max(span.x0, clip.x0), xb = std::min(span.x1, clip.x1);
        if (ya >= yb || xa >= xb) continue;
        RowSpan row;
        row.bits = tex.pixels();
        row.width = tex.width();
        row.height = tex.height();
        row.dx = m[0][0];
        row.dy = m[1][0];
        row.count = xb - xa;
        for (int y = ya; y < yb; ++y) {
            int lx = xa - op.x0, ly = y - op.y0;
            row.fx = samplePoint(m[0], lx, ly);
            row.fy = samplePoint(m[1], lx, ly);
            plan.sample(row, how, blend, target.pixels() + size_t(y) * stride + xa);
        }
    }
}

void BandDrawer::veil(Texture& target, uint16_t alpha, const PixelBox& clip) {
    if (clip.empty() || alpha == 0) return;
    pixman_color_t black{0, 0, 0, alpha};
    pixman_image_t* solidBlack = pixman_image_create_solid_fill(&black);
    pixman_image_composite32(PIXMAN_OP_OVER, solidBlack, nullptr, m_images.target(target), 0, 0, 0,
                             0, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
    pixman_image_unref(solidBlack);
}

} // namespace ck
