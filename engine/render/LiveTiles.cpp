#include "engine/render/LiveTiles.h"

#include <algorithm>
#include <cmath>

namespace ck {
namespace {

// Half a texel in 16.16, as the sampler subtracts it: the texels read lie up and to the left.
constexpr int64_t kHalf = 0x8000;
constexpr double kOne = 65536.0; // one corner in 16.16
// A clear gap inside a row is skipped only when at least this long: each run costs the
// sampler its set-up and a partial block at either end.
constexpr int kShortestGap = 24;
// Shorter rows are sampled whole: finding their clear ends costs about what sampling them does.
constexpr int kShortestPlanned = 24;
// Runs kept apart at most; the rest are joined (drawing clear pixels is always right).
constexpr int kMostRuns = 32;
// Rows skip clear texture only where at least 1 / this of the tiles are clear.
constexpr size_t kClearShareToSkip = 4;
// Past any pixel index a row can have, as a corner position.
constexpr double kFar = 1e15;

// Tiles of 4 x 4 corners: whether a sample with its corner in the tile may read a non-zero
// texel.
struct TileGrid {
    int columns, rows; // over corners 0 .. width and 0 .. height
    std::vector<uint8_t> live;
    uint8_t& at(int tx, int ty) { return live[size_t(ty) * size_t(columns) + size_t(tx)]; }
};

TileGrid tilesOf(const uint32_t* pixels, int width, int height) {
    constexpr int kShift = LiveTiles::kTileShift, kTile = 1 << kShift;
    TileGrid grid{(width >> kShift) + 1, (height >> kShift) + 1, {}};
    grid.live.assign(size_t(grid.columns) * size_t(grid.rows), 0);
    // Texel (x, y) is read by the corners x and x + 1, y and y + 1: tile (k, j) by the texels
    // of columns and rows k T - 1 .. k T + T - 1 and j T - 1 .. j T + T - 1. Those rows are
    // OR-ed into one (a loop the compiler vectorizes), then looked at in tiles.
    std::vector<uint32_t> merged(size_t(width) + 1 + kTile, 0); // a clear texel either side
    uint32_t* row = merged.data() + 1;
    for (int ty = 0; ty < grid.rows; ++ty) {
        std::fill(merged.begin(), merged.end(), 0);
        for (int y = std::max(0, ty * kTile - 1); y < std::min(height, ty * kTile + kTile); ++y) {
            const uint32_t* from = pixels + size_t(y) * width;
            for (int x = 0; x < width; ++x)
                row[x] |= from[x];
        }
        for (int k = 0; k < grid.columns; ++k) {
            const uint32_t* at = row + k * kTile - 1;
            uint32_t any = 0;
            for (int i = 0; i <= kTile; ++i)
                any |= at[i];
            grid.at(k, ty) = any != 0;
        }
    }
    return grid;
}

// The live tiles of `grid` in bands `kBandShift` corners wide across one axis: `across` false
// bands the rows (runs along x), true the columns (runs along y).
LiveTiles::Bands bandsOf(TileGrid& grid, bool across) {
    constexpr int kPerBand = 1 << (LiveTiles::kBandShift - LiveTiles::kTileShift);
    const int along = across ? grid.rows : grid.columns;
    const int tiles = across ? grid.columns : grid.rows;
    LiveTiles::Bands bands;
    bands.count = (tiles + kPerBand - 1) / kPerBand;
    bands.end = along << LiveTiles::kTileShift;
    std::vector<uint8_t> live(static_cast<size_t>(along));
    for (int b = 0; b < bands.count; ++b) {
        bands.from.push_back(uint32_t(bands.runs.size()));
        std::fill(live.begin(), live.end(), 0);
        for (int t = b * kPerBand; t < std::min(tiles, (b + 1) * kPerBand); ++t)
            for (int a = 0; a < along; ++a)
                live[size_t(a)] |= across ? grid.at(t, a) : grid.at(a, t);
        for (int a = 0; a < along;) {
            if (!live[size_t(a)]) {
                ++a;
                continue;
            }
            int e = a;
            while (e < along && live[size_t(e)])
                ++e;
            bands.runs.push_back({a << LiveTiles::kTileShift, int32_t(e) << LiveTiles::kTileShift});
            a = e;
        }
    }
    bands.from.push_back(uint32_t(bands.runs.size()));
    for (int b = 0; b < bands.count; ++b)
        bands.gaps |= bands.from[size_t(b) + 1] - bands.from[size_t(b)] > 1;
    return bands;
}

// The pixels i (as reals, to be widened) where v + i d lies in [lo, hi), given 1 / d.
inline void pixelsWhere(double v, double inverse, double lo, double hi, double& a, double& b) {
    const double t0 = (lo - v) * inverse, t1 = (hi - v) * inverse;
    a = std::min(t0, t1), b = std::max(t0, t1);
}

// A real pixel bound widened to whole pixels and one more pixel out (so the rounding of the
// reals never loses a live pixel), within [0, count]: floor(a) - 1 and ceil(b) + 1. Clamped
// first, so rounding is truncating a positive number (no call into the maths library).
inline int floorOf(double v, int count) {
    return int(std::clamp(v, -2.0, count + 2.0) + 3) - 3;
}
inline int widenedFirst(double a, int count) {
    return std::clamp(floorOf(a, count) - 1, 0, count);
}
inline int widenedEnd(double b, int count) {
    const int whole = floorOf(b, count);
    return std::clamp(whole + (whole < b) + 1, 0, count);
}

// A row's pixels against one set of bands: for a band, the pixels where the row meets each of
// its live runs, in pixel order.
struct RowThroughBands {
    const LiveTiles::Bands& bands;
    bool pad;
    double p, q, perP, perQ; // across and along the bands, and 1 / their steps (0: none)
    bool crosses, moves;     // the steps are not 0
    int count;

    template <typename Each> void intervals(int64_t b, Each&& each) const {
        constexpr double kBand = kOne * (1 << LiveTiles::kBandShift);
        const int64_t last = bands.count - 1;
        double a = -1, e = count + 1.0;
        if (crosses) {
            // With pad, the edge bands reach on past the image.
            pixelsWhere(p, perP, pad && b == 0 ? -kFar : double(b) * kBand,
                        pad && b == last ? kFar : double(b + 1) * kBand, a, e);
            a = std::max(a, -1.0), e = std::min(e, count + 1.0);
        }
        const uint32_t from = bands.from[size_t(b)], to = bands.from[size_t(b) + 1];
        for (uint32_t k = 0; k < to - from && a < e; ++k) {
            // In pixel order: runs of rising corners first where the row moves that way.
            const LiveTiles::Run& r = bands.runs[perQ >= 0 ? from + k : to - 1 - k];
            const double lo = pad && r.from == 0 ? -kFar : r.from * kOne;
            const double hi = pad && r.to == bands.end ? kFar : r.to * kOne;
            double ra = a, re = e;
            if (moves)
                pixelsWhere(q, perQ, lo, hi, ra, re);
            else if (q < lo || q >= hi)
                continue;
            // Widened to whole pixels and one more on either side, so the rounding of the
            // reals never loses a live pixel.
            const int first = widenedFirst(std::max(a, ra), count);
            const int end = widenedEnd(std::min(e, re), count);
            if (first < end) each(first, end);
        }
    }
};

// Live runs gathered in order, gaps shorter than kShortestGap joined.
struct RunList {
    PixelRun* runs;
    int capacity, n = 0;
    int start = 0, end = -1; // the open run, none while end < 0

    void add(int first, int last) {
        if (end >= 0 && first <= end + kShortestGap) {
            start = std::min(start, first), end = std::max(end, last);
            return;
        }
        flush();
        if (n == capacity) { // no room: join it to the last one
            --n;
            start = runs[n].first, end = std::max(last, runs[n].first + runs[n].count);
            return;
        }
        start = first, end = last;
    }
    void flush() {
        if (end < 0) return;
        runs[n++] = {start, end - start};
        end = -1;
    }
};

} // namespace

LiveTiles::LiveTiles(const uint32_t* pixels, int width, int height) {
    TileGrid grid = tilesOf(pixels, width, height);
    // Where few tiles are clear, finding them along each row costs more than sampling them.
    const size_t clear = size_t(std::count(grid.live.begin(), grid.live.end(), 0));
    m_worthSkipping = clear * kClearShareToSkip >= grid.live.size();
    m_rows = bandsOf(grid, false);
    m_columns = bandsOf(grid, true);
}

namespace {

// The runs of `s` through the tiles' bands (see liveRuns).
int runsThroughBands(const RowSpan& s, bool pad, const LiveTiles& tiles, double perX, double perY,
                     PixelRun* runs, int capacity) {
    runs[0] = {0, s.count};
    const int64_t x = int64_t(s.fx) - kHalf, y = int64_t(s.fy) - kHalf;
    // Bands across the axis the row moves less along: it crosses fewest of them.
    const bool down = std::abs(int64_t(s.dy)) > std::abs(int64_t(s.dx));
    const LiveTiles::Bands& bands = down ? tiles.columnBands() : tiles.rowBands();
    const double p = double(down ? x : y) + kOne, dp = down ? s.dx : s.dy; // across the bands
    const double q = double(down ? y : x) + kOne, dq = down ? s.dy : s.dx; // along them
    // The bands the row meets, in pixel order; with pad, those outside are the edge bands.
    const int64_t across = (down ? x : y) + 0x10000, acrossStep = down ? s.dx : s.dy;
    constexpr int kBandBits = 16 + LiveTiles::kBandShift;
    int64_t b0 = across >> kBandBits, b1 = (across + acrossStep * (s.count - 1)) >> kBandBits;
    const int64_t step = b1 >= b0 ? 1 : -1;
    const int64_t lo = 0, hi = bands.count - 1;
    if (pad) {
        b0 = std::clamp(b0, lo, hi), b1 = std::clamp(b1, lo, hi);
    } else {
        if (std::max(b0, b1) < lo || std::min(b0, b1) > hi) return 0;
        b0 = step > 0 ? std::max(b0, lo) : std::min(b0, hi);
        b1 = step > 0 ? std::min(b1, hi) : std::max(b1, lo);
    }
    const RowThroughBands row{bands,   pad,     p,      q, down ? perX : perY, down ? perY : perX,
                              dp != 0, dq != 0, s.count};
    if (!bands.gaps) {
        // One live stretch per band: the row's ends are all there is to find, from either end.
        int first = s.count, end = 0, found = 0;
        for (int64_t b = b0;; b += step) {
            bool any = false;
            row.intervals(b, [&](int from, int) { first = std::min(first, from), any = true; });
            found += any || found;
            if (found == 2 || b == b1) break;
        }
        if (found == 0) return 0;
        found = 0;
        for (int64_t b = b1;; b -= step) {
            bool any = false;
            row.intervals(b, [&](int, int to) { end = std::max(end, to), any = true; });
            found += any || found;
            if (found == 2 || b == b0) break;
        }
        first = std::max(0, first - 2), end = std::min(s.count, end + 2);
        runs[0] = {first, std::max(0, end - first)};
        return 1;
    }
    RunList list{runs, std::min(capacity, kMostRuns)};
    for (int64_t b = b0;; b += step) {
        row.intervals(b, [&](int from, int to) { list.add(from, to); });
        if (b == b1) break;
    }
    list.flush();
    return list.n;
}

// Whether the 32-bit sums of the sampler along `s` stay exact, so the corner line is a line.
bool sumsStayExact(const RowSpan& s) {
    const int64_t x = int64_t(s.fx) - kHalf, y = int64_t(s.fy) - kHalf;
    const int64_t lastX = x + int64_t(s.count - 1) * s.dx, lastY = y + int64_t(s.count - 1) * s.dy;
    for (int64_t v : {x, y, lastX, lastY})
        if (v < INT32_MIN || v > INT32_MAX) return false;
    return true;
}

// Narrows [first, end) to the pixels whose corner on one axis (16.16 start `v`, 1 / step
// `inverse`, 0 for no step) lies in [from, to).
void clipAxis(double v, double inverse, const double (&box)[2], int count, int& first, int& end) {
    if (inverse == 0) {
        if (v < box[0] || v >= box[1]) end = first;
        return;
    }
    double a, b;
    pixelsWhere(v, inverse, box[0], box[1], a, b);
    first = std::max(first, widenedFirst(a, count));
    end = std::min(end, widenedEnd(b, count));
}

// Where the corners of samples that read texels lo .. hi of `size` lie on one axis, in 16.16:
// the corner c reads texels c - 1 and c, so c in [lo, hi + 1]; with pad the edge texels are
// read on outside.
void cornerBox(int lo, int hi, int size, bool pad, double (&box)[2]) {
    box[0] = pad && lo == 0 ? -kFar : lo * kOne;
    box[1] = pad && hi == size - 1 ? kFar : (hi + 2) * kOne;
}

} // namespace

LiveRowPlan::LiveRowPlan(const LiveBounds& bounds, const LiveTiles* tiles, bool pad, int width,
                         int height, int32_t dx, int32_t dy)
    : m_empty(bounds.empty()), m_tiles(tiles && tiles->worthSkipping() ? tiles : nullptr),
      m_pad(pad), m_perX(dx != 0 ? 1.0 / dx : 0), m_perY(dy != 0 ? 1.0 / dy : 0) {
    cornerBox(bounds.x0, bounds.x1, width, pad, m_boxX);
    cornerBox(bounds.y0, bounds.y1, height, pad, m_boxY);
}

int LiveRowPlan::runs(const RowSpan& s, PixelRun* runs, int capacity) const {
    if (s.count <= 0) return 0;
    runs[0] = {0, s.count};
    // Pixel i's corner is ((x + i dx) >> 16, (y + i dy) >> 16) while the sampler's 32-bit sums
    // do not wrap; where they would, the row is drawn whole.
    if (!sumsStayExact(s)) return 1;
    if (m_empty) return 0;
    int first = 0, end = s.count;
    clipAxis(double(s.fx) - kHalf + kOne, m_perX, m_boxX, s.count, first, end);
    clipAxis(double(s.fy) - kHalf + kOne, m_perY, m_boxY, s.count, first, end);
    if (first >= end) return 0;
    runs[0] = {first, end - first};
    if (!m_tiles) return 1;
    // The tiles' runs, within the box's.
    int n = runsThroughBands(s, m_pad, *m_tiles, m_perX, m_perY, runs, capacity), kept = 0;
    for (int r = 0; r < n; ++r) {
        const int a = std::max(first, runs[r].first),
                  b = std::min(end, runs[r].first + runs[r].count);
        if (a < b) runs[kept++] = {a, b - a};
    }
    return kept;
}

void LiveRowPlan::sample(const RowSpan& span, const RowSampling& sampling, RowBlend blend,
                         uint32_t* target) const {
    if (span.count < kShortestPlanned) return sampleRowInto(span, sampling, blend, target);
    PixelRun parts[kMostRuns];
    const int n = runs(span, parts, kMostRuns);
    for (int r = 0; r < n; ++r) {
        RowSpan part = span;
        part.fx = int32_t(uint32_t(span.fx) + uint32_t(span.dx) * uint32_t(parts[r].first));
        part.fy = int32_t(uint32_t(span.fy) + uint32_t(span.dy) * uint32_t(parts[r].first));
        part.count = parts[r].count;
        sampleRowInto(part, sampling, blend, target + parts[r].first);
    }
}

int liveRuns(const RowSpan& s, bool pad, const LiveBounds& bounds, const LiveTiles* tiles,
             PixelRun* runs, int capacity) {
    return LiveRowPlan(bounds, tiles, pad, s.width, s.height, s.dx, s.dy).runs(s, runs, capacity);
}

void sampleLiveRowInto(const RowSpan& span, const LiveBounds& bounds, const LiveTiles* tiles,
                       const RowSampling& sampling, RowBlend blend, uint32_t* target) {
    LiveRowPlan(bounds, tiles, sampling.pad, span.width, span.height, span.dx, span.dy)
        .sample(span, sampling, blend, target);
}

} // namespace ck
