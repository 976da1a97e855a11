#pragma once
// What the AVX2 samplers share once a block of eight samples is made: colorizing, fading and
// blending them into the target as the plain C path does. Included only by the files that
// hold AVX2 code (x86-64).
#include "engine/render/RowSampler.h"

#include <immintrin.h>

#include <cstdint>

// The program is built for baseline x86-64: only the functions marked so may use AVX2, and they
// run only where the CPU has it.
#define CK_AVX2 __attribute__((target("avx2")))
// The helpers are written apart for reading; the loop needs them inlined.
#define CK_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace ck::detail::avx2 {

CK_AVX2_INLINE int32_t stepped(int32_t start, int32_t step, int i) {
    return int32_t(uint32_t(start) + uint32_t(step) * uint32_t(i));
}

// What turns samples into source pixels: the premultiplied colour in 16-bit channels (colorize)
// and the opacity in every 16-bit lane.
struct SourceRule {
    __m256i colour16, opacity16;
};

// 16-bit channels times 16-bit factors / 255, rounded as pixman's UN8x4_MUL_UN8: with
// t = x a + 128, (t + (t >> 8)) >> 8 is (t * 257) >> 16 for every 16-bit t.
CK_AVX2_INLINE __m256i mul16(__m256i x, __m256i a) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

// Byte 3 + 4 j of each lane (a pixel's alpha, or whatever sits there) in 16-bit lanes, for the
// pixels whose channels unpacklo (`High` false) or unpackhi puts in 16-bit lanes.
template <bool High> CK_AVX2_INLINE __m256i alphas16(__m256i px) {
    constexpr char a = High ? 11 : 3, b = High ? 15 : 7, z = char(0x80);
    return _mm256_shuffle_epi8(px,
                               _mm256_setr_epi8(a, z, a, z, a, z, a, z, b, z, b, z, b, z, b, z, a,
                                                z, a, z, a, z, a, z, b, z, b, z, b, z, b, z));
}

// `px` times 16-bit factors per channel: `lo` for the pixels unpacklo spreads, `hi` for the
// rest.
CK_AVX2_INLINE __m256i scaled(__m256i px, __m256i lo, __m256i hi) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(mul16(_mm256_unpacklo_epi8(px, zero), lo),
                               mul16(_mm256_unpackhi_epi8(px, zero), hi));
}

// The samples colorized and faded, as the plain C path does before blending.
template <bool Colorize, bool Faded> CK_AVX2_INLINE __m256i source(__m256i s, const SourceRule& c) {
    if (Colorize)
        s = _mm256_packus_epi16(mul16(c.colour16, alphas16<false>(s)),
                                mul16(c.colour16, alphas16<true>(s)));
    if (Faded) s = scaled(s, c.opacity16, c.opacity16);
    return s;
}

// The source blended into eight target pixels.
template <RowBlend Blend> CK_AVX2_INLINE __m256i blended(__m256i s, __m256i target) {
    if (Blend == RowBlend::Over) {
        __m256i inverse = _mm256_xor_si256(s, _mm256_set1_epi32(-1)); // 255 - alpha
        target = scaled(target, alphas16<false>(inverse), alphas16<true>(inverse));
    }
    return _mm256_adds_epu8(s, target);
}

// Whether every pixel's alpha is 255: drawn over anything, such pixels are themselves (the
// target times 255 - 255 is exactly 0).
CK_AVX2_INLINE bool allOpaque(__m256i s) {
    __m256i alpha = _mm256_or_si256(s, _mm256_set1_epi32(0x00ffffff));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(alpha, _mm256_set1_epi32(-1))) == -1;
}

// Samples for `out[0 .. n)`, n at most 8, colorized, faded and blended into it.
template <RowBlend Blend, bool Colorize, bool Faded>
CK_AVX2_INLINE void storeSamples(const SourceRule& c, uint32_t* out, int n, __m256i samples) {
    __m256i s = source<Colorize, Faded>(samples, c);
    // Most of a sprite is clear around it and opaque inside: zero bytes leave the target as
    // it is (OVER keeps it whole, ADD adds nothing), opaque ones replace it.
    if (_mm256_testz_si256(s, s)) return;
    const bool replaces = Blend == RowBlend::Over && allOpaque(s);
    if (n == 8) {
        auto* at = reinterpret_cast<__m256i*>(out);
        _mm256_storeu_si256(at, replaces ? s : blended<Blend>(s, _mm256_loadu_si256(at)));
        return;
    }
    // The row's last few pixels: masked, so nothing past them is read or written.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes);
    int* at = reinterpret_cast<int*>(out);
    _mm256_maskstore_epi32(at, mask,
                           replaces ? s : blended<Blend>(s, _mm256_maskload_epi32(at, mask)));
}

} // namespace ck::detail::avx2
