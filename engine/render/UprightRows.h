#pragma once
// Upright rows (no vertical step) for the vector samplers: every pixel of such a row blends the
// same two texture rows with the same weight, so that blend is done once per texel column and
// each pixel then only weighs two neighbouring columns. Expanding the bilinear sum shows the
// products are the same, and no rounding happens between the two steps, so the bytes are the
// plain C path's.
#include "engine/render/RowSampler.h"

#include <cstdint>

namespace ck::detail {

/// The vertically blended columns the pixels [first, first + n) of an upright row read.
struct UprightColumns {
    /// The most columns one part of a row may read (and at most about four a pixel): rows
    /// shrunk further fall to the general code, which reads only the texels it needs.
    static constexpr int kMaxColumns = 1040;
    /// Column k holds texel column `lo + k` of the top row times (128 - wy) plus the bottom
    /// row's times wy, per channel in 16 bits (b, g, r, a), for the edge rule: clamped to the
    /// image (pad) or zero outside it. A pixel reads the pair at its index.
    alignas(32) uint64_t column[kMaxColumns];
    /// 16.16 sample point of pixel `first`, less half a texel (where its 2 x 2 block starts).
    int32_t x0 = 0;
    /// A pixel's column index, ix = x >> 16, is clamped to [lo, hi] and less `lo` indexes
    /// `column`: past the image's edges every index reads the same texels, by either rule.
    int lo = 0, hi = 0;
};

/// Fills `out` for pixels [first, first + n) of `span` (whose `dy` must be 0), or returns false
/// when they need too many columns or their fixed-point sums wrap: the general code draws such
/// rows. `avx2`: the caller runs on AVX2, which then blends the columns too.
bool prepareUprightColumns(const RowSpan& span, bool pad, int first, int n, UprightColumns& out,
                           bool avx2 = false);

} // namespace ck::detail
