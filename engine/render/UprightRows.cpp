#include "engine/render/UprightRows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CK_UPRIGHT_AVX2 1
#endif

namespace ck::detail {
namespace {

constexpr int32_t kHalf = 0x8000;

int32_t wrapped(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

// One column: each channel of the top texel times (128 - wy) plus the bottom one's times wy.
uint64_t blendColumn(uint32_t top, uint32_t bottom, int wy) {
    uint64_t v = 0;
    for (int c = 0; c < 4; ++c) {
        uint64_t sum = ((top >> (8 * c)) & 0xff) * uint32_t(128 - wy) +
                       ((bottom >> (8 * c)) & 0xff) * uint32_t(wy);
        v |= sum << (16 * c);
    }
    return v;
}

// Texels [from, to) of the two rows (null: clear) into `out`.
void blendRun(const uint32_t* top, const uint32_t* bottom, int from, int to, int wy,
              uint64_t* out) {
    int j = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i topWeight = _mm_set1_epi16(int16_t(128 - wy)),
                  bottomWeight = _mm_set1_epi16(int16_t(wy));
    for (; j + 4 <= to; j += 4, out += 4) {
        __m128i t = top ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + j)) : zero;
        __m128i b = bottom ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + j)) : zero;
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), topWeight),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), bottomWeight));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), topWeight),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), bottomWeight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), hi);
    }
#endif
    for (; j < to; ++j)
        *out++ = blendColumn(top ? top[j] : 0, bottom ? bottom[j] : 0, wy);
}

#if defined(CK_UPRIGHT_AVX2)
// The same, eight texels a step; only for callers running on AVX2.
__attribute__((target("avx2"))) void blendRunAvx2(const uint32_t* top, const uint32_t* bottom,
                                                  int from, int to, int wy, uint64_t* out) {
    const __m256i topWeight = _mm256_set1_epi16(int16_t(128 - wy)),
                  bottomWeight = _mm256_set1_epi16(int16_t(wy));
    int j = from;
    for (; j + 8 <= to; j += 8, out += 8) {
        // Texels 0-3 and 4-7 widened to 16 bits: columns 0-3 in the first, 4-7 in the second.
        __m256i t0 = _mm256_setzero_si256(), t1 = t0, b0 = t0, b1 = t0;
        if (top) {
            t0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + j)));
            t1 = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + j + 4)));
        }
        if (bottom) {
            b0 =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + j)));
            b1 = _mm256_cvtepu8_epi16(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + j + 4)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_add_epi16(_mm256_mullo_epi16(t0, topWeight),
                                             _mm256_mullo_epi16(b0, bottomWeight)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4),
                            _mm256_add_epi16(_mm256_mullo_epi16(t1, topWeight),
                                             _mm256_mullo_epi16(b1, bottomWeight)));
    }
    blendRun(top, bottom, j, to, wy, out);
}
#endif

} // namespace

bool prepareUprightColumns(const RowSpan& s, bool pad, int first, int n, UprightColumns& out,
                           bool avx2) {
    if (n <= 0 || s.dy != 0) return false;
    const int w = s.width, h = s.height;
    // Pixel i samples at x0 + i dx: only where no sum wraps do the indices run in one direction.
    const int64_t xa = wrapped(int64_t(s.fx) + int64_t(s.dx) * first - kHalf);
    const int64_t xb = xa + int64_t(s.dx) * (n - 1);
    if (xb < INT32_MIN || xb > INT32_MAX) return false;
    // Past either edge a 2 x 2 block reads the same texels however far out it is: clamped ones
    // (pad) or none, so indices clamp to [-2, w] and the columns stay few.
    out.lo = int(std::clamp<int64_t>(std::min(xa, xb) >> 16, -2, w));
    out.hi = int(std::clamp<int64_t>(std::max(xa, xb) >> 16, -2, w));
    const int count = out.hi - out.lo + 2;
    // Shrunk far, a row reads few of its columns: the general code reads just those.
    if (count > UprightColumns::kMaxColumns || count > 4 * n + 16) return false;
    out.x0 = int32_t(xa);

    const int32_t y1 = wrapped(int64_t(s.fy) - kHalf);
    const int iy = y1 >> 16, wy = (y1 >> 9) & 0x7f;
    auto row = [&](int y) -> const uint32_t* {
        if (pad) return s.bits + size_t(std::clamp(y, 0, h - 1)) * w;
        return y >= 0 && y < h ? s.bits + size_t(y) * w : nullptr;
    };
    const uint32_t* top = row(iy);
    const uint32_t* bottom = row(iy + 1);

    // Columns lo .. lo + count - 1: those left of the image, inside it (one run), right of it.
    const int last = out.lo + count; // one past
    const int runFrom = std::clamp(0, out.lo, last), runTo = std::clamp(w, runFrom, last);
    auto edge = [&](int j) -> uint64_t {
        if (!pad) return 0;
        const int c = std::clamp(j, 0, w - 1);
        return blendColumn(top[c], bottom[c], wy);
    };
    uint64_t* column = out.column;
    for (int j = out.lo; j < runFrom; ++j)
        *column++ = edge(j);
#if defined(CK_UPRIGHT_AVX2)
    if (avx2)
        blendRunAvx2(top, bottom, runFrom, runTo, wy, column);
    else
#endif
        blendRun(top, bottom, runFrom, runTo, wy, column);
    (void)avx2; // only x86-64 has a wider blend
    column += runTo - runFrom;
    for (int j = runTo; j < last; ++j)
        *column++ = edge(j);
    return true;
}

} // namespace ck::detail
