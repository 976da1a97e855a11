#pragma once
// Where a texture's bilinear samples can be anything but transparent black, so the rows of a
// turned or scaled sprite are sampled only where they may change the target.
#include "engine/render/LiveBounds.h"
#include "engine/render/RowSampler.h"

#include <cstdint>
#include <vector>

namespace ck {

/// A sample reads the texels at columns ix, ix + 1 and rows iy, iy + 1 around its point. Where
/// all four are premultiplied 0 the sample is 0 under either edge rule, colorized or faded, and
/// a 0 sample leaves the target pixel as it was (over keeps the target times 255 / 255, which
/// is exact; add adds nothing). Samples are indexed by their corner (ix + 1, iy + 1), which runs
/// over 0 .. width and 0 .. height for every sample that may read the image. The map cuts the
/// corners into tiles of 4 x 4, marks the tiles where a sample may read a non-zero texel, and
/// keeps them as runs of live tiles per band of 16 corner rows (for rows that run mostly
/// across) and per band of 16 corner columns (for rows that run mostly down).
class LiveTiles {
public:
    static constexpr int kTileShift = 2; // tiles of 4 x 4 corners
    static constexpr int kBandShift = 4; // bands 16 corners wide

    /// Corners [from, to) along a band, in corner units.
    struct Run {
        int32_t from, to;
    };
    /// Bands across one axis, each with its live runs along the other.
    struct Bands {
        int count = 0;              // bands over corners 0 .. the image's side
        int32_t end = 0;            // where the last tile ends along the runs, in corners
        std::vector<uint32_t> from; // band b's runs are runs[from[b] .. from[b + 1])
        std::vector<Run> runs;
        bool gaps = false; // some band has more than one run
    };

    /// The map of `width` x `height` premultiplied pixels (both at least 1).
    LiveTiles(const uint32_t* pixels, int width, int height);

    /// Bands of corner rows (runs along x) and of corner columns (runs along y).
    const Bands& rowBands() const { return m_rows; }
    const Bands& columnBands() const { return m_columns; }
    /// Whether enough tiles are clear for rows to look for them (else rows are drawn whole).
    bool worthSkipping() const { return m_worthSkipping; }

private:
    Bands m_rows, m_columns;
    bool m_worthSkipping = false;
};

/// Pixels [first, first + count) of a row.
struct PixelRun {
    int first, count;
};

/// What the rows of one draw share (the texture's box and tiles, the edge rule, the steps), worked
/// out once for all of them.
class LiveRowPlan {
public:
    /// Rows sampled from a `width` x `height` texture, stepping (dx, dy) in 16.16 texels a
    /// pixel; `tiles` may be null.
    LiveRowPlan(const LiveBounds& bounds, const LiveTiles* tiles, bool pad, int width, int height,
                int32_t dx, int32_t dy);
    /// `liveRuns` for a row of the draw (its steps and texture the plan's).
    int runs(const RowSpan& span, PixelRun* runs, int capacity) const;
    /// `sampleRowInto` on the row's live runs only (the plan's edge rule).
    void sample(const RowSpan& span, const RowSampling& sampling, RowBlend blend,
                uint32_t* target) const;

private:
    bool m_empty;
    const LiveTiles* m_tiles; // null where not worth looking at
    bool m_pad;
    double m_perX, m_perY;       // 1 / the steps, 0 for none
    double m_boxX[2], m_boxY[2]; // where the corners of samples that may read the box lie
};

/// Splits `span`'s pixels into the runs that may change the target (sampled with the edge rule
/// `pad` from the `width` x `height` pixels that `bounds` and `tiles` were made of; `tiles` may be
/// null), in order, at most `capacity` of them (at least 1): every pixel left out samples four
/// transparent texels. Returns how many.
int liveRuns(const RowSpan& span, bool pad, const LiveBounds& bounds, const LiveTiles* tiles,
             PixelRun* runs, int capacity);

/// `sampleRowInto` on the live runs only: the same bytes, without sampling clear texture.
void sampleLiveRowInto(const RowSpan& span, const LiveBounds& bounds, const LiveTiles* tiles,
                       const RowSampling& sampling, RowBlend blend, uint32_t* target);

} // namespace ck
