#include "engine/render/RowSamplerAvx2.h"

#if defined(CK_SAMPLER_AVX2)
#include "engine/render/RowSamplerAvx2Blend.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ck::detail {
namespace {

using namespace avx2;

// Half a texel in 16.16, as in the plain C path: the four texels around the point half a texel
// up and to the left of the sample are read.
constexpr int32_t kHalf = 0x8000;

// The four texels of eight pixels p0 .. p7: block[k] holds p(k) | p(k + 4), each 128-bit lane
// one pixel's top-left, top-right, bottom-left and bottom-right texel. Samples come out of that
// order as p0 .. p7 without moving anything across the lanes.
struct Blocks {
    __m256i block[4];
};

// What a row needs per step that does not change along it.
struct RowConstants : SourceRule {
    const uint32_t* bits;
    int width;
    __m256i widths, lastX, lastY, lastPairX, lastPairY;
    bool hasBlocks; // at least 2 x 2 texels, so a whole block can be read anywhere
};

// Each lane whose unsigned value is at most `last`.
CK_AVX2_INLINE __m256i atMost(__m256i v, __m256i last) {
    return _mm256_cmpeq_epi32(_mm256_max_epu32(v, last), last);
}

// Lanes clamped to 0 .. last.
CK_AVX2_INLINE __m256i clampTo(__m256i v, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), last);
}

CK_AVX2_INLINE __m256i broadcastPair(const uint32_t* p) {
    long long v;
    std::memcpy(&v, p, 8);
    return _mm256_set1_epi64x(v);
}

// One block register from the pixels at offsets `p` and `q`: the pairs are loaded into every
// lane and blended into place, which keeps the shuffle unit free for the arithmetic.
CK_AVX2_INLINE __m256i blockAt(const uint32_t* top, const uint32_t* bottom, int p, int q) {
    __m256i v = _mm256_blend_epi32(broadcastPair(top + p), broadcastPair(bottom + p), 0x0c);
    v = _mm256_blend_epi32(v, broadcastPair(top + q), 0x30);
    return _mm256_blend_epi32(v, broadcastPair(bottom + q), 0xc0);
}

// Pixels wholly inside the image: a row's two texels are next to each other. (Four 64-bit
// gathers instead of the sixteen loads measured slower on Zen 4.)
CK_AVX2_INLINE Blocks blocksInside(const RowConstants& c, __m256i offsets) {
    const uint32_t* top = c.bits;
    const uint32_t* bottom = c.bits + c.width;
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
    // Read back as plain loads: taking the lanes out one by one costs vector work the
    // arithmetic needs.
    asm("" : "+m"(at));
    return {{blockAt(top, bottom, at[0], at[4]), blockAt(top, bottom, at[1], at[5]),
             blockAt(top, bottom, at[2], at[6]), blockAt(top, bottom, at[3], at[7])}};
}

// Four 8-lane vectors, one per texel of the 2 x 2 block, turned into the block registers' order:
// a 4 x 4 transpose in each 128-bit lane.
CK_AVX2_INLINE Blocks byPixel(__m256i tl, __m256i tr, __m256i bl, __m256i br) {
    __m256i top01 = _mm256_unpacklo_epi32(tl, tr), bottom01 = _mm256_unpacklo_epi32(bl, br);
    __m256i top23 = _mm256_unpackhi_epi32(tl, tr), bottom23 = _mm256_unpackhi_epi32(bl, br);
    return {{_mm256_unpacklo_epi64(top01, bottom01), _mm256_unpackhi_epi64(top01, bottom01),
             _mm256_unpacklo_epi64(top23, bottom23), _mm256_unpackhi_epi64(top23, bottom23)}};
}

// Which of a block's texels (0 .. 3: tl, tr, bl, br) texel (x, y) is, as byte indices for a
// shuffle, or none (a zero texel) where `valid` is clear.
CK_AVX2_INLINE __m256i texelPicks(__m256i column, __m256i row, __m256i valid) {
    __m256i index = _mm256_add_epi32(column, _mm256_add_epi32(row, row));
    __m256i bytes = _mm256_add_epi32(_mm256_mullo_epi32(index, _mm256_set1_epi32(0x04040404)),
                                     _mm256_set1_epi32(0x03020100));
    return _mm256_or_si256(bytes, _mm256_andnot_si256(valid, _mm256_set1_epi32(int(0x80808080))));
}

// Pixels at or past an edge, in images of at least 2 x 2 texels: the block nearest each sample
// is read whole, as inside, and each texel picked from it or zeroed. Clamping a coordinate to
// the image lands on the block's column or row next to the clamped block corner, so one
// shuffle per block puts the edge rule's texels in place.
template <bool Pad>
CK_AVX2_INLINE Blocks blocksNearEdge(const RowConstants& c, __m256i ix, __m256i iy) {
    const __m256i one = _mm256_set1_epi32(1), none = _mm256_cmpeq_epi32(one, one);
    __m256i ix1 = _mm256_add_epi32(ix, one), iy1 = _mm256_add_epi32(iy, one);
    __m256i bx = clampTo(ix, c.lastPairX), by = clampTo(iy, c.lastPairY);
    Blocks b = blocksInside(c, _mm256_add_epi32(_mm256_mullo_epi32(by, c.widths), bx));
    __m256i x0, x1, y0, y1, vx0 = none, vx1 = none, vy0 = none, vy1 = none;
    if (Pad) {
        x0 = _mm256_sub_epi32(clampTo(ix, c.lastX), bx);
        x1 = _mm256_sub_epi32(clampTo(ix1, c.lastX), bx);
        y0 = _mm256_sub_epi32(clampTo(iy, c.lastY), by);
        y1 = _mm256_sub_epi32(clampTo(iy1, c.lastY), by);
    } else {
        // Texels outside are zero; inside, the coordinate is already one of the block's.
        vx0 = atMost(ix, c.lastX), vx1 = atMost(ix1, c.lastX);
        vy0 = atMost(iy, c.lastY), vy1 = atMost(iy1, c.lastY);
        x0 = _mm256_and_si256(_mm256_sub_epi32(ix, bx), one);
        x1 = _mm256_and_si256(_mm256_sub_epi32(ix1, bx), one);
        y0 = _mm256_and_si256(_mm256_sub_epi32(iy, by), one);
        y1 = _mm256_and_si256(_mm256_sub_epi32(iy1, by), one);
    }
    Blocks picks = byPixel(texelPicks(x0, y0, _mm256_and_si256(vx0, vy0)),
                           texelPicks(x1, y0, _mm256_and_si256(vx1, vy0)),
                           texelPicks(x0, y1, _mm256_and_si256(vx0, vy1)),
                           texelPicks(x1, y1, _mm256_and_si256(vx1, vy1)));
    for (int k = 0; k < 4; ++k)
        b.block[k] = _mm256_shuffle_epi8(b.block[k], picks.block[k]);
    return b;
}

// Pixels at or past an edge of an image narrower or shorter than 2 texels, where no whole block
// exists: each texel gathered on its own, clamped to the edge (pad) or zero outside the image,
// and zero in lanes past the row's end.
template <bool Pad>
CK_AVX2_INLINE Blocks blocksAtEdge(const RowConstants& c, __m256i ix, __m256i iy, __m256i inRow) {
    const int* bits = reinterpret_cast<const int*>(c.bits);
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    __m256i ix1 = _mm256_add_epi32(ix, one), iy1 = _mm256_add_epi32(iy, one);
    __m256i tl, tr, bl, br;
    if (Pad) {
        // Every lane reads inside the image, so lanes past the end need no mask.
        __m256i x0 = clampTo(ix, c.lastX), x1 = clampTo(ix1, c.lastX);
        __m256i row0 = _mm256_mullo_epi32(clampTo(iy, c.lastY), c.widths);
        __m256i row1 = _mm256_mullo_epi32(clampTo(iy1, c.lastY), c.widths);
        tl = _mm256_i32gather_epi32(bits, _mm256_add_epi32(row0, x0), 4);
        tr = _mm256_i32gather_epi32(bits, _mm256_add_epi32(row0, x1), 4);
        bl = _mm256_i32gather_epi32(bits, _mm256_add_epi32(row1, x0), 4);
        br = _mm256_i32gather_epi32(bits, _mm256_add_epi32(row1, x1), 4);
    } else {
        // Masked-off lanes read nothing, whatever their offset.
        __m256i x0 = atMost(ix, c.lastX), x1 = atMost(ix1, c.lastX);
        __m256i y0 = _mm256_and_si256(atMost(iy, c.lastY), inRow);
        __m256i y1 = _mm256_and_si256(atMost(iy1, c.lastY), inRow);
        __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, c.widths), ix);
        __m256i below = _mm256_add_epi32(at, c.widths);
        tl = _mm256_mask_i32gather_epi32(zero, bits, at, _mm256_and_si256(x0, y0), 4);
        tr = _mm256_mask_i32gather_epi32(zero, bits, _mm256_add_epi32(at, one),
                                         _mm256_and_si256(x1, y0), 4);
        bl = _mm256_mask_i32gather_epi32(zero, bits, below, _mm256_and_si256(x0, y1), 4);
        br = _mm256_mask_i32gather_epi32(zero, bits, _mm256_add_epi32(below, one),
                                         _mm256_and_si256(x1, y1), 4);
    }
    return byPixel(tl, tr, bl, br);
}

// The bilinear sum of pixel K of each lane, exactly pixman's: per channel
// S = (tl (128 - wy) + bl wy) (128 - wx) + (tr (128 - wy) + br wy) wx, as 32-bit S >> 14.
// The vertical step multiplies texel bytes by signed byte weights, which cannot hold +128 but can
// hold -128: with the weights negated every partial sum fits 16 bits, the horizontal step gives
// -S, and its absolute value is S. `weights` holds (wy - 128, -wy, 128 - wx, wx) in the bytes of
// each pixel's 32-bit lane.
template <int K> CK_AVX2_INLINE __m256i bilinearSums(__m256i block, __m256i weights) {
    // tl tr bl br -> tl.b bl.b tr.b br.b tl.g bl.g ...: a column's two texels side by side,
    // the two columns of a channel next to each other.
    const __m256i byColumn = _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15,
                                              0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15);
    constexpr char v0 = 4 * K, v1 = 4 * K + 1, h0 = 4 * K + 2, h1 = 4 * K + 3, z = char(0x80);
    const __m256i vertical =
        _mm256_setr_epi8(v0, v1, v0, v1, v0, v1, v0, v1, v0, v1, v0, v1, v0, v1, v0, v1, v0, v1, v0,
                         v1, v0, v1, v0, v1, v0, v1, v0, v1, v0, v1, v0, v1);
    const __m256i horizontal =
        _mm256_setr_epi8(h0, z, h1, z, h0, z, h1, z, h0, z, h1, z, h0, z, h1, z, h0, z, h1, z, h0,
                         z, h1, z, h0, z, h1, z, h0, z, h1, z);
    __m256i columns = _mm256_maddubs_epi16(_mm256_shuffle_epi8(block, byColumn),
                                           _mm256_shuffle_epi8(weights, vertical));
    __m256i negated = _mm256_madd_epi16(columns, _mm256_shuffle_epi8(weights, horizontal));
    return _mm256_srli_epi32(_mm256_abs_epi32(negated), 14);
}

// Eight samples, p0 .. p7.
CK_AVX2_INLINE __m256i bilinear(const Blocks& b, __m256i weights) {
    __m256i s0 = bilinearSums<0>(b.block[0], weights), s1 = bilinearSums<1>(b.block[1], weights);
    __m256i s2 = bilinearSums<2>(b.block[2], weights), s3 = bilinearSums<3>(b.block[3], weights);
    // p0 p4, p1 p5 -> p0 p1 | p4 p5 (16-bit), then with p2 p3 | p6 p7 -> p0 .. p7 (bytes).
    return _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
}

// Block K's four alphas in column order (tl, bl, tr, br) at bytes 4K .. 4K + 3 of each lane,
// zero elsewhere.
template <int K> CK_AVX2_INLINE __m256i alphaColumns(__m256i block) {
    constexpr auto at = [](int i) {
        const int j = i % 16 - 4 * K;
        constexpr char from[4] = {3, 11, 7, 15};
        return j >= 0 && j < 4 ? from[j] : char(0x80);
    };
    return _mm256_shuffle_epi8(
        block, _mm256_setr_epi8(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8),
                                at(9), at(10), at(11), at(12), at(13), at(14), at(15), at(16),
                                at(17), at(18), at(19), at(20), at(21), at(22), at(23), at(24),
                                at(25), at(26), at(27), at(28), at(29), at(30), at(31)));
}

// Colorizing reads only the alpha: the eight pixels' alphas side by side in one register, so
// one multiply-add a step serves all eight (negated, as in bilinearSums). The alpha comes out in
// each pixel's top byte, the other bytes zero.
CK_AVX2_INLINE __m256i bilinearAlpha(const Blocks& b, __m256i weights) {
    __m256i columns =
        _mm256_or_si256(_mm256_or_si256(alphaColumns<0>(b.block[0]), alphaColumns<1>(b.block[1])),
                        _mm256_or_si256(alphaColumns<2>(b.block[2]), alphaColumns<3>(b.block[3])));
    const __m256i vertical = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0,
                                              1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    constexpr char z = char(0x80);
    const __m256i horizontal = _mm256_setr_epi8(2, z, 3, z, 6, z, 7, z, 10, z, 11, z, 14, z, 15, z,
                                                2, z, 3, z, 6, z, 7, z, 10, z, 11, z, 14, z, 15, z);
    __m256i sums =
        _mm256_madd_epi16(_mm256_maddubs_epi16(columns, _mm256_shuffle_epi8(weights, vertical)),
                          _mm256_shuffle_epi8(weights, horizontal));
    return _mm256_slli_epi32(_mm256_srli_epi32(_mm256_abs_epi32(sums), 14), 24);
}

// Eight samples for the source rule: colorizing needs only their alpha.
template <bool Colorize> CK_AVX2_INLINE __m256i samplesOf(const Blocks& b, __m256i weights) {
    return Colorize ? bilinearAlpha(b, weights) : bilinear(b, weights);
}

// Pixel i of the row wholly inside the image, with the wrapping 16.16 sums the vector lanes do.
CK_AVX2_INLINE bool blockInside(const RowSpan& s, int32_t x0, int32_t y0, int i) {
    return uint32_t(stepped(x0, s.dx, i) >> 16) <= uint32_t(s.width - 2) &&
           uint32_t(stepped(y0, s.dy, i) >> 16) <= uint32_t(s.height - 2);
}

// The pixels i of [0, count) with 0 <= v0 + i d < limit, v0 + i d exact.
CK_AVX2_INLINE void solveInside(int64_t v0, int64_t d, int64_t limit, int count, int& first,
                                int& last) {
    auto ceilDiv = [](int64_t a, int64_t b) { return a / b + (a % b != 0); }; // a >= 0, b > 0
    int64_t lo = 0, hi = count;
    if (d == 0) {
        if (v0 < 0 || v0 >= limit) hi = 0;
    } else if (d > 0) {
        lo = v0 >= 0 ? 0 : ceilDiv(-v0, d);
        hi = v0 >= limit ? 0 : ceilDiv(limit - v0, d);
    } else {
        lo = v0 < limit ? 0 : (v0 - limit) / -d + 1;
        hi = v0 < 0 ? 0 : v0 / -d + 1;
    }
    first = int(std::max<int64_t>(first, std::clamp<int64_t>(lo, 0, count)));
    last = int(std::min<int64_t>(last, std::clamp<int64_t>(hi, 0, count)));
}

// The run of pixels [first, last) whose 2 x 2 blocks all lie inside the image, found once per
// row so the loop over it needs no test. Along a row the sample point moves in a straight line,
// so these pixels are one run, as long as no fixed-point sum wraps; the ends are checked with
// the lanes' own arithmetic, so a run is never wider than the pixels that are inside.
CK_AVX2_INLINE void insideRun(const RowSpan& s, int32_t x0, int32_t y0, int& first, int& last) {
    first = 0, last = 0;
    if (s.width < 2 || s.height < 2) return;
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (!fits(x0 + int64_t(s.dx) * s.count) || !fits(y0 + int64_t(s.dy) * s.count)) return;
    last = s.count;
    solveInside(x0, s.dx, int64_t(s.width - 1) << 16, s.count, first, last);
    solveInside(y0, s.dy, int64_t(s.height - 1) << 16, s.count, first, last);
    if (first >= last || !blockInside(s, x0, y0, first) || !blockInside(s, x0, y0, last - 1))
        first = last = 0;
}

template <bool Pad, RowBlend Blend, bool Colorize, bool Faded> class RowDrawer {
public:
    CK_AVX2_INLINE RowDrawer(const RowSpan& s, const RowSampling& how, uint32_t* target)
        : m_target(target) {
        c.bits = s.bits;
        c.width = s.width;
        c.widths = _mm256_set1_epi32(s.width);
        c.lastX = _mm256_set1_epi32(s.width - 1);
        c.lastY = _mm256_set1_epi32(s.height - 1);
        c.lastPairX = _mm256_set1_epi32(s.width - 2);
        c.lastPairY = _mm256_set1_epi32(s.height - 2);
        c.hasBlocks = s.width >= 2 && s.height >= 2;
        c.colour16 =
            _mm256_unpacklo_epi8(_mm256_set1_epi32(int(how.color)), _mm256_setzero_si256());
        c.opacity16 = _mm256_set1_epi16(how.opacity);
        m_x0 = stepped(s.fx, 1, -kHalf);
        m_y0 = stepped(s.fy, 1, -kHalf);
        m_dx = s.dx;
        m_dy = s.dy;
    }

    CK_AVX2 void draw(int count, int insideFirst, int insideLast) {
        int i = 0;
        // Blocks of eight from the row's start: those before the run inside follow the edge
        // rule, those within it need none, and only the row's last block may be short.
        for (; i < insideFirst; i += 8)
            drawAtEdge(i, std::min(8, count - i));
        __m256i vx = lanesFrom(m_x0, m_dx, i), vy = lanesFrom(m_y0, m_dy, i);
        const __m256i stepX = _mm256_set1_epi32(stepped(0, m_dx, 8)),
                      stepY = _mm256_set1_epi32(stepped(0, m_dy, 8));
        for (; i + 8 <= insideLast;
             i += 8, vx = _mm256_add_epi32(vx, stepX), vy = _mm256_add_epi32(vy, stepY)) {
            __m256i ix = _mm256_srai_epi32(vx, 16), iy = _mm256_srai_epi32(vy, 16);
            __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(iy, c.widths), ix);
            store(i, 8, samplesOf<Colorize>(blocksInside(c, offsets), weightsOf(vx, vy)));
        }
        for (; i < count; i += 8)
            drawAtEdge(i, std::min(8, count - i));
    }

private:
    // Lane j at pixel i + j, wrapping as the scalar fixed-point sums do.
    CK_AVX2_INLINE __m256i lanesFrom(int32_t start, int32_t step, int i) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        return _mm256_add_epi32(_mm256_set1_epi32(stepped(start, step, i)),
                                _mm256_mullo_epi32(lanes, _mm256_set1_epi32(step)));
    }

    // (wy - 128, -wy, 128 - wx, wx) in the bytes of each lane, from 7-bit weights wy and wx:
    // (wy - 128, -wy) is 128 - 255 wy and (128 - wx, wx) is 128 + 255 wx as 16-bit numbers.
    CK_AVX2_INLINE __m256i weightsOf(__m256i vx, __m256i vy) {
        __m256i w = _mm256_blend_epi16(_mm256_srli_epi16(vy, 9),
                                       _mm256_srli_epi16(_mm256_slli_epi32(vx, 16), 9), 0xaa);
        return _mm256_add_epi16(_mm256_mullo_epi16(w, _mm256_set1_epi32(int(0x00ffff01u))),
                                _mm256_set1_epi16(128));
    }

    // Pixels [i, i + n), n at most 8, any of them at or past an edge.
    CK_AVX2_INLINE void drawAtEdge(int i, int n) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i vx = lanesFrom(m_x0, m_dx, i), vy = lanesFrom(m_y0, m_dy, i);
        __m256i ix = _mm256_srai_epi32(vx, 16), iy = _mm256_srai_epi32(vy, 16);
        Blocks b = c.hasBlocks ? blocksNearEdge<Pad>(c, ix, iy)
                               : blocksAtEdge<Pad>(c, ix, iy,
                                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes));
        store(i, n, samplesOf<Colorize>(b, weightsOf(vx, vy)));
    }

    CK_AVX2_INLINE void store(int i, int n, __m256i samples) {
        storeSamples<Blend, Colorize, Faded>(c, m_target + i, n, samples);
    }

    RowConstants c;
    uint32_t* m_target;
    int32_t m_x0, m_y0, m_dx, m_dy;
};

template <bool Pad, RowBlend Blend, bool Colorize, bool Faded>
CK_AVX2 void sampleRow(const RowSpan& s, const RowSampling& how, uint32_t* target) {
    RowDrawer<Pad, Blend, Colorize, Faded> drawer(s, how, target);
    int first, last;
    insideRun(s, stepped(s.fx, 1, -kHalf), stepped(s.fy, 1, -kHalf), first, last);
    drawer.draw(s.count, first, last);
}

template <bool Pad, RowBlend Blend>
CK_AVX2 void sampleRowAs(const RowSpan& s, const RowSampling& how, uint32_t* target) {
    const bool faded = how.opacity != 255;
    if (how.colorize)
        faded ? sampleRow<Pad, Blend, true, true>(s, how, target)
              : sampleRow<Pad, Blend, true, false>(s, how, target);
    else
        faded ? sampleRow<Pad, Blend, false, true>(s, how, target)
              : sampleRow<Pad, Blend, false, false>(s, how, target);
}

} // namespace

CK_AVX2 void sampleRowAvx2(const RowSpan& span, const RowSampling& sampling, RowBlend blend,
                           uint32_t* target) {
    if (sampling.pad)
        blend == RowBlend::Add ? sampleRowAs<true, RowBlend::Add>(span, sampling, target)
                               : sampleRowAs<true, RowBlend::Over>(span, sampling, target);
    else
        blend == RowBlend::Add ? sampleRowAs<false, RowBlend::Add>(span, sampling, target)
                               : sampleRowAs<false, RowBlend::Over>(span, sampling, target);
}

} // namespace ck::detail

#endif
