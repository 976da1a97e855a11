/*
 * Plans bilinear sampling along rows whose source x moves by a constant 16.16 step, so texel
 * indices and weights are worked out once per part. beginUprightPart fills the scratch with them
 * and marks the run of columns whose two texels both lie inside the row. blendAtEdge can blend a
 * column outside that run, applying the padding rule to each texel.
 */
#include "engine/render/UprightRowPlan.h"

#include <algorithm>

namespace ck::detail {
namespace {

constexpr int32_t kHalf = 0x8000;

int32_t stepped(int32_t start, int32_t step, int i) {
    // Unsigned arithmetic wraps where signed overflow would be undefined.
    return int32_t(uint32_t(start) + uint32_t(step) * uint32_t(i));
}

// The blend of texels t0 and t1, channel by channel.
int64_t blendPair(uint32_t t0, uint32_t t1, int wx) {
    uint64_t v = 0;
    for (int c = 0; c < 4; ++c) {
        int sum = int((t0 >> (8 * c)) & 0xff) * (128 - wx) + int((t1 >> (8 * c)) & 0xff) * wx;
        v |= uint64_t(uint16_t(sum)) << (16 * c);
    }
    return int64_t(v);
}

// Pixels [0, n) of a part starting at x0 (16.16, less half a texel), x stepping by dx.
void planColumns(ColumnPlan& p, int32_t x0, int32_t dx, int n, int width) {
    const int padded = (n + 7) & ~7;
    p.ix.resize(size_t(padded));
    p.wx.resize(size_t(padded));
    p.weights.resize(size_t(padded));
    p.insideFrom = n, p.insideTo = 0;
    for (int i = 0; i < padded; ++i) {
        // Entries from n up to the multiple of eight repeat the last pixel.
        const int32_t x = stepped(x0, dx, std::min(i, n - 1));
        const int ix = x >> 16, wx = (x >> 9) & 0x7f;
        p.ix[size_t(i)] = ix;
        p.wx[size_t(i)] = wx;
        // The weights are negated to fit signed bytes, which hold -128 but not 128: wx = 0 gives
        // -128 and 0, wx = 32 gives -96 and -32.
        const uint64_t pair = uint8_t(int8_t(wx - 128)) | uint64_t(uint8_t(int8_t(-wx))) << 8;
        p.weights[size_t(i)] = int64_t(pair * 0x0001000100010001ull);
        if (i < n && ix >= 0 && ix <= width - 2) {
            p.insideFrom = std::min(p.insideFrom, i);
            p.insideTo = i + 1;
        }
    }
    if (p.insideFrom >= p.insideTo) p.insideFrom = p.insideTo = 0;
    p.fours.clear();
    for (int i = p.insideFrom; i + 4 <= p.insideTo; i += 4) {
        const int32_t* x = p.ix.data() + i;
        const int lo = std::min({x[0], x[1], x[2], x[3]});
        const int hi = std::max({x[0], x[1], x[2], x[3]}) + 1;
        // Eight texels from lo must cover all four pairs and stay in the row, else -1. Indices 10,
        // 11, 13, 14 in a row of 18 give lo = 10 and picks 0 1 1 2 3 4 4 5.
        ColumnPlan::Four four{hi - lo < 8 && lo + 8 <= width ? lo : -1, {}};
        for (int k = 0; k < 4; ++k)
            four.picks[2 * k] = x[k] - lo, four.picks[2 * k + 1] = x[k] + 1 - lo;
        p.fours.push_back(four);
    }
}

} // namespace

UprightScratch& uprightScratch() {
    thread_local UprightScratch s;
    return s;
}

bool uprightRowsFit(const RowSpan& s) {
    const int64_t x0 = int32_t(uint32_t(s.fx) - uint32_t(kHalf));
    const int64_t x1 = x0 + int64_t(s.dx) * (s.count - 1);
    // x is linear in the column, so if both ends fit, no column between them wraps.
    return x1 >= INT32_MIN && x1 <= INT32_MAX;
}

void beginUprightPart(UprightScratch& sc, const RowSpan& s, int first, int n) {
    const size_t padded = size_t((n + 7) & ~7);
    planColumns(sc.plan, stepped(stepped(s.fx, s.dx, first), 1, -kHalf), s.dx, n, s.width);
    for (BlendedRow& r : sc.rows) {
        // Rows blended for the previous columns must not be reused.
        r.row = -1;
        r.channels.resize(padded);
    }
    sc.clear.assign(padded, 0);
}

int uprightSourceRow(const RowSpan& s, bool pad, int row) {
    if (pad) return std::clamp(row, 0, s.height - 1);
    return row >= 0 && row < s.height ? row : -1;
}

int64_t blendAtEdge(const ColumnPlan& p, const uint32_t* texels, int width, bool pad, int i) {
    auto texel = [&](int x) -> uint32_t {
        if (pad) return texels[std::clamp(x, 0, width - 1)];
        // Without padding, an outside texel counts as transparent, so ix = -1 with wx = 64 gives
        // texel 0 at half weight.
        return x >= 0 && x < width ? texels[x] : 0u;
    };
    return blendPair(texel(p.ix[size_t(i)]), texel(p.ix[size_t(i)] + 1), p.wx[size_t(i)]);
}

} // namespace ck::detail
