// Many upright rows at once (a moving sprite, a background that changed): each texture row is
// blended horizontally once, at the pixels' columns, and every target row then blends the two
// texture rows it sits between. Expanding the bilinear sum gives the same products in this order
// too, with no rounding between the steps, so the bytes are the plain C path's; an enlarged
// sprite blends each texture row once instead of once for every target row that reads it.
#include "engine/render/RowSamplerAvx2.h"

#if defined(CK_SAMPLER_AVX2)
#include "engine/render/RowSamplerAvx2Blend.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ck::detail {
namespace {

using namespace avx2;

constexpr int32_t kHalf = 0x8000;
// Rows are drawn in parts this many pixels wide, so the part's blended texture rows and column
// plan stay in the first-level cache.
constexpr int kPart = 512;

// Where each pixel of a part reads: the left texel of its pair and the horizontal weights, as
// bytes (wx - 128, -wx) for each channel: a signed byte cannot hold +128, so the blend is made
// negated, -(t0 (128 - wx) + t1 wx), which always fits 16 bits.
struct ColumnPlan {
    std::vector<int32_t> ix;
    std::vector<int64_t> weights;
    std::vector<int> wx;
    int insideFrom = 0, insideTo = 0; // pixels whose pair lies wholly inside the texture row
    // Inside, in fours from insideFrom: where the eight texels that hold all four pairs start
    // (-1 where they are more than eight apart or run past the row) and which of them each pair
    // takes, so one load and one permute fetch the four pairs.
    struct Four {
        int32_t base;
        int32_t picks[8];
    };
    std::vector<Four> fours;
};

// One texture row blended at the plan's columns: four negated 16-bit channels a pixel.
struct BlendedRow {
    int row = -1;
    std::vector<int64_t> channels;
};

struct Scratch {
    ColumnPlan plan;
    BlendedRow rows[2];
    std::vector<int64_t> clear; // a row outside the image, without pad
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// The negated blend of texels t0 and t1, channel by channel.
int64_t negatedPair(uint32_t t0, uint32_t t1, int wx) {
    uint64_t v = 0;
    for (int c = 0; c < 4; ++c) {
        int sum = int((t0 >> (8 * c)) & 0xff) * (128 - wx) + int((t1 >> (8 * c)) & 0xff) * wx;
        v |= uint64_t(uint16_t(-sum)) << (16 * c);
    }
    return int64_t(v);
}

// Pixels [0, n) of the part starting at x0 (16.16, less half a texel), x stepping by dx.
CK_AVX2 void planColumns(ColumnPlan& p, int32_t x0, int32_t dx, int n, int width) {
    const int padded = (n + 7) & ~7;
    p.ix.resize(size_t(padded));
    p.wx.resize(size_t(padded));
    p.weights.resize(size_t(padded));
    p.insideFrom = n, p.insideTo = 0;
    for (int i = 0; i < padded; ++i) {
        const int32_t x = stepped(x0, dx, std::min(i, n - 1));
        const int ix = x >> 16, wx = (x >> 9) & 0x7f;
        p.ix[size_t(i)] = ix;
        p.wx[size_t(i)] = wx;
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
        ColumnPlan::Four four{hi - lo < 8 && lo + 8 <= width ? lo : -1, {}};
        for (int k = 0; k < 4; ++k)
            four.picks[2 * k] = x[k] - lo, four.picks[2 * k + 1] = x[k] + 1 - lo;
        p.fours.push_back(four);
    }
}

// Texture row `texels` (null: clear) blended at the plan's columns into `out`.
CK_AVX2 void blendRow(const ColumnPlan& p, const uint32_t* texels, int width, bool pad, int n,
                      int64_t* out) {
    auto texel = [&](int x) -> uint32_t {
        if (pad) return texels[std::clamp(x, 0, width - 1)];
        return x >= 0 && x < width ? texels[x] : 0u;
    };
    auto edge = [&](int i) { out[i] = negatedPair(texel(p.ix[i]), texel(p.ix[i] + 1), p.wx[i]); };
    int i = 0;
    for (; i < p.insideFrom; ++i)
        edge(i);
    // Inside, four pixels' pairs come from one load of eight texels and a permute where they lie
    // that close (enlarged or barely shrunk), else each pair is one 64-bit load; a shuffle then
    // pairs the texels by channel.
    const __m256i byChannel =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                         7, 8, 12, 9, 13, 10, 14, 11, 15);
    // Held in locals: the stores below could otherwise alias the plan's own fields.
    const int32_t* ix = p.ix.data();
    const int64_t* weights = p.weights.data();
    const int insideTo = p.insideTo;
    const ColumnPlan::Four* four = p.fours.data();
    for (; i + 4 <= insideTo; i += 4, ++four) {
        __m256i raw;
        if (four->base >= 0) {
            raw = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + four->base)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(four->picks)));
        } else {
            __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + ix[i]));
            lo = _mm_castpd_si128(_mm_loadh_pd(
                _mm_castsi128_pd(lo), reinterpret_cast<const double*>(texels + ix[i + 1])));
            __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + ix[i + 2]));
            hi = _mm_castpd_si128(_mm_loadh_pd(
                _mm_castsi128_pd(hi), reinterpret_cast<const double*>(texels + ix[i + 3])));
            raw = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        }
        __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_maddubs_epi16(_mm256_shuffle_epi8(raw, byChannel), w));
    }
    for (; i < n; ++i)
        edge(i);
}

// The texture row an edge rule reads for `row`: clamped (pad), or -1 for a clear one.
int sourceRow(const RowSpan& s, bool pad, int row) {
    if (pad) return std::clamp(row, 0, s.height - 1);
    return row >= 0 && row < s.height ? row : -1;
}

// The part's blended texture row `row` (as `sourceRow` gives it), made if no slot holds it, in a
// slot not holding `keep`.
CK_AVX2 const int64_t* rowAt(Scratch& sc, const RowSpan& s, bool pad, int row, int keep, int n) {
    if (row < 0) return sc.clear.data();
    for (BlendedRow& r : sc.rows)
        if (r.row == row) return r.channels.data();
    BlendedRow& slot = sc.rows[0].row == keep ? sc.rows[1] : sc.rows[0];
    slot.row = row;
    blendRow(sc.plan, s.bits + size_t(row) * s.width, s.width, pad, n, slot.channels.data());
    return slot.channels.data();
}

// Pixels K (low lane) and K + 2 (high lane) of four, their four 32-bit sums from the top and
// bottom rows' negated blends interleaved against (128 - wy, wy).
template <bool High>
CK_AVX2_INLINE __m256i verticalSums(__m256i top, __m256i bottom, __m256i weights) {
    __m256i pairs = High ? _mm256_unpackhi_epi16(top, bottom) : _mm256_unpacklo_epi16(top, bottom);
    return _mm256_srli_epi32(_mm256_abs_epi32(_mm256_madd_epi16(pairs, weights)), 14);
}

CK_AVX2_INLINE __m256i loadFour(const int64_t* channels) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(channels));
}

template <bool Pad, RowBlend Blend, bool Colorize, bool Faded>
CK_AVX2 void drawRows(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how,
                      uint32_t* target, ptrdiff_t stride) {
    Scratch& sc = scratch();
    SourceRule rule{};
    rule.colour16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(how.color)), _mm256_setzero_si256());
    rule.opacity16 = _mm256_set1_epi16(how.opacity);
    for (int first = 0; first < s.count; first += kPart) {
        const int n = std::min(kPart, s.count - first);
        const size_t padded = size_t((n + 7) & ~7);
        planColumns(sc.plan, stepped(stepped(s.fx, s.dx, first), 1, -kHalf), s.dx, n, s.width);
        for (BlendedRow& r : sc.rows) {
            r.row = -1;
            r.channels.resize(padded);
        }
        sc.clear.assign(padded, 0);
        for (int r = 0; r < rows; ++r) {
            const int32_t y = stepped(stepped(s.fy, fyStep, r), 1, -kHalf);
            const int iy = y >> 16, wy = (y >> 9) & 0x7f;
            const int topRow = sourceRow(s, Pad, iy), bottomRow = sourceRow(s, Pad, iy + 1);
            const int64_t* top = rowAt(sc, s, Pad, topRow, bottomRow, n);
            const int64_t* bottom = rowAt(sc, s, Pad, bottomRow, topRow, n);
            const __m256i weights = _mm256_set1_epi32(wy << 16 | (128 - wy));
            uint32_t* out = target + r * stride + first;
            for (int i = 0; i < n; i += 8) {
                __m256i t0 = loadFour(top + i), t1 = loadFour(top + i + 4);
                __m256i b0 = loadFour(bottom + i), b1 = loadFour(bottom + i + 4);
                // p0 p2 | p1 p3 -> p0 p1 | p2 p3, and so on; the bytes then come out as
                // p0 p1 p4 p5 | p2 p3 p6 p7, put in order by one cross-lane move.
                __m256i first4 = _mm256_packs_epi32(verticalSums<false>(t0, b0, weights),
                                                    verticalSums<true>(t0, b0, weights));
                __m256i last4 = _mm256_packs_epi32(verticalSums<false>(t1, b1, weights),
                                                   verticalSums<true>(t1, b1, weights));
                __m256i samples = _mm256_permute4x64_epi64(_mm256_packus_epi16(first4, last4),
                                                           _MM_SHUFFLE(3, 1, 2, 0));
                storeSamples<Blend, Colorize, Faded>(rule, out + i, std::min(8, n - i), samples);
            }
        }
    }
}

template <bool Pad, RowBlend Blend>
CK_AVX2 void drawRowsAs(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how,
                        uint32_t* target, ptrdiff_t stride) {
    const bool faded = how.opacity != 255;
    if (how.colorize)
        faded ? drawRows<Pad, Blend, true, true>(s, fyStep, rows, how, target, stride)
              : drawRows<Pad, Blend, true, false>(s, fyStep, rows, how, target, stride);
    else
        faded ? drawRows<Pad, Blend, false, true>(s, fyStep, rows, how, target, stride)
              : drawRows<Pad, Blend, false, false>(s, fyStep, rows, how, target, stride);
}

} // namespace

bool sampleUprightRowsAvx2(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how,
                           RowBlend blend, uint32_t* target, ptrdiff_t stride) {
    if (s.dy != 0 || rows <= 0 || s.count <= 0) return false;
    // Only where the x sums run one way without wrapping; the rows' y sums may wrap as they like.
    const int64_t x0 = int32_t(uint32_t(s.fx) - uint32_t(kHalf));
    const int64_t x1 = x0 + int64_t(s.dx) * (s.count - 1);
    if (x1 < INT32_MIN || x1 > INT32_MAX) return false;
    if (how.pad)
        blend == RowBlend::Add
            ? drawRowsAs<true, RowBlend::Add>(s, fyStep, rows, how, target, stride)
            : drawRowsAs<true, RowBlend::Over>(s, fyStep, rows, how, target, stride);
    else
        blend == RowBlend::Add
            ? drawRowsAs<false, RowBlend::Add>(s, fyStep, rows, how, target, stride)
            : drawRowsAs<false, RowBlend::Over>(s, fyStep, rows, how, target, stride);
    return true;
}

} // namespace ck::detail

#endif
