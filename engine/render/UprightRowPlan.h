#pragma once
// What the vector samplers share when they draw many upright rows at once (see
// sampleUprightRowsInto): each texture row is blended horizontally once, at the pixels'
// columns, and every target row then blends the two texture rows it sits between. Expanding the
// bilinear sum gives the same products in this order too, with no rounding between the steps, so
// the bytes are the plain C path's; an enlarged sprite blends each texture row once instead of
// once for every target row that reads it.
#include "engine/render/RowSampler.h"

#include <cstdint>
#include <vector>

namespace ck::detail {

/// Rows are drawn in parts this many pixels wide, so a part's blended texture rows and column
/// plan stay in the first-level cache.
constexpr int kUprightPart = 512;

/// Where each pixel of a part reads: the left texel of its pair and its horizontal weight;
/// `weights` holds (wx - 128, -wx) as bytes for each channel, for code that multiplies texel
/// bytes by signed bytes (which cannot hold +128): that gives the blend negated.
struct ColumnPlan {
    std::vector<int32_t> ix;
    std::vector<int64_t> weights;
    std::vector<int> wx;
    int insideFrom = 0, insideTo = 0; ///< pixels whose pair lies wholly inside the texture row
    /// Inside, in fours from insideFrom: where the eight texels that hold all four pairs start
    /// (-1 where they are more than eight apart or run past the row) and which of them each pair
    /// takes, so one load and one permute can fetch the four pairs.
    struct Four {
        int32_t base;
        int32_t picks[8];
    };
    std::vector<Four> fours;
};

/// One texture row blended at the plan's columns, t0 (128 - wx) + t1 wx: four 16-bit channels a
/// pixel.
struct BlendedRow {
    int row = -1;
    std::vector<int64_t> channels;
};

/// A thread's working rows: the plan of the part being drawn, the two texture rows last blended
/// and a clear row (outside the image, without pad).
struct UprightScratch {
    ColumnPlan plan;
    BlendedRow rows[2];
    std::vector<int64_t> clear;
};
UprightScratch& uprightScratch();

/// Whether the rows' x sums run one way without wrapping, which the plan needs.
bool uprightRowsFit(const RowSpan& span);

/// Plans pixels [first, first + n) of the rows and forgets the blended rows; the buffers hold
/// n rounded up to eight pixels.
void beginUprightPart(UprightScratch& scratch, const RowSpan& span, int first, int n);

/// The texture row the edge rule reads for `row`: clamped (pad), or -1 for a clear one.
int uprightSourceRow(const RowSpan& span, bool pad, int row);

/// The blend of the pixel `i` of the plan at an edge, by the edge rule.
int64_t blendAtEdge(const ColumnPlan& plan, const uint32_t* texels, int width, bool pad, int i);

/// The part's blended texture row `row` (as `uprightSourceRow` gives it), made by
/// `blend(texels, out)` if no slot holds it, in a slot not holding `keep`.
template <class Blend>
const int64_t* blendedRow(UprightScratch& sc, const RowSpan& s, int row, int keep, Blend blend) {
    if (row < 0) return sc.clear.data();
    for (BlendedRow& r : sc.rows)
        if (r.row == row) return r.channels.data();
    BlendedRow& slot = sc.rows[0].row == keep ? sc.rows[1] : sc.rows[0];
    slot.row = row;
    blend(s.bits + size_t(row) * s.width, slot.channels.data());
    return slot.channels.data();
}

} // namespace ck::detail
