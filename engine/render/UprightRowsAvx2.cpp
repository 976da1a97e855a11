// Many upright rows at once on AVX2 (see UprightRowPlan.h): eight pixels a step.
#include "engine/render/RowSamplerAvx2.h"

#include "engine/render/UprightRowPlan.h"

#if defined(CK_SAMPLER_AVX2)
#include "engine/render/RowSamplerAvx2Blend.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ck::detail {
namespace {

using namespace avx2;

// Half a texel in 16.16: a sample reads the 2 x 2 block around the point half a texel up and left.
constexpr int32_t kHalf = 0x8000;

// Texture row `texels` blended at the plan's columns into `out`.
CK_AVX2 void blendRow(const ColumnPlan& p, const uint32_t* texels, int width, bool pad, int n,
                      int64_t* out) {
    auto edge = [&](int i) { out[i] = blendAtEdge(p, texels, width, pad, i); };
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
        // Signed byte weights give the blend negated; the row holds it turned back.
        __m256i negated = _mm256_maddubs_epi16(_mm256_shuffle_epi8(raw, byChannel), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_sub_epi16(_mm256_setzero_si256(), negated));
    }
    for (; i < n; ++i)
        edge(i);
}

// Pixels K (low lane) and K + 2 (high lane) of four, their four 32-bit sums from the top and
// bottom rows' blends interleaved against (128 - wy, wy).
template <bool High>
CK_AVX2_INLINE __m256i verticalSums(__m256i top, __m256i bottom, __m256i weights) {
    __m256i pairs = High ? _mm256_unpackhi_epi16(top, bottom) : _mm256_unpacklo_epi16(top, bottom);
    return _mm256_srli_epi32(_mm256_madd_epi16(pairs, weights), 14);
}

CK_AVX2_INLINE __m256i loadFour(const int64_t* channels) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(channels));
}

template <bool Pad, RowBlend Blend, bool Colorize, bool Faded>
CK_AVX2 void drawRows(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how,
                      uint32_t* target, ptrdiff_t stride) {
    UprightScratch& sc = uprightScratch();
    SourceRule rule{};
    rule.colour16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(how.color)), _mm256_setzero_si256());
    rule.opacity16 = _mm256_set1_epi16(how.opacity);
    for (int first = 0; first < s.count; first += kUprightPart) {
        const int n = std::min(kUprightPart, s.count - first);
        beginUprightPart(sc, s, first, n);
        auto blend = [&](const uint32_t* texels, int64_t* out) {
            blendRow(sc.plan, texels, s.width, Pad, n, out);
        };
        for (int r = 0; r < rows; ++r) {
            const int32_t y = stepped(stepped(s.fy, fyStep, r), 1, -kHalf);
            const int iy = y >> 16, wy = (y >> 9) & 0x7f;
            const int topRow = uprightSourceRow(s, Pad, iy);
            const int bottomRow = uprightSourceRow(s, Pad, iy + 1);
            const int64_t* top = blendedRow(sc, s, topRow, bottomRow, blend);
            const int64_t* bottom = blendedRow(sc, s, bottomRow, topRow, blend);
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
    // Only where the x sums run one way without wrapping; the rows' y sums may wrap as they like.
    if (s.dy != 0 || rows <= 0 || s.count <= 0 || !uprightRowsFit(s)) return false;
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
