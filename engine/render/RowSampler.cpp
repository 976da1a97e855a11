#include "engine/render/RowSampler.h"

#include "engine/render/RowSamplerAvx2.h"
#include "engine/render/UprightRowPlan.h"
#include "engine/render/UprightRowsNeon.h"

#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#define CK_SAMPLER_SSE2 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#define CK_SAMPLER_NEON 1
#endif

namespace ck {
namespace {

// Half a pixel in 16.16: bilinear sampling reads the texels around the point half a texel up
// and to the left of the sample, as pixman does.
constexpr int32_t kHalf = 0x8000;
// Rows are sampled into a stack buffer of this many pixels and blended from there while the
// buffer is still in the first-level cache.
constexpr int kChunk = 64;

#if defined(CK_SAMPLER_SSE2) || defined(CK_SAMPLER_NEON)
constexpr bool kHasVector = true;
#else
constexpr bool kHasVector = false;
#endif

// False when the AVX2 code is not built in, so callers can ask without a preprocessor check of
// their own.
bool cpuHasAvx2() {
#if defined(CK_SAMPLER_AVX2)
    __builtin_cpu_init(); // this may run before the library's own detection has
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The SSE2 and NEON cases exist only in builds for those units; elsewhere they fall to the default
// and are refused.
bool unitAvailable(VectorUnit unit) {
    switch (unit) {
    case VectorUnit::Avx2:
        return cpuHasAvx2();
#if defined(CK_SAMPLER_SSE2)
    case VectorUnit::Sse2:
        return true;
#elif defined(CK_SAMPLER_NEON)
    case VectorUnit::Neon:
        return true;
#endif
    case VectorUnit::None:
        return true;
    default:
        return false;
    }
}

// Tried in order of preference, so AVX2 wins over SSE2 where both can run.
VectorUnit bestUnit() {
    for (VectorUnit unit : {VectorUnit::Avx2, VectorUnit::Sse2, VectorUnit::Neon})
        if (unitAvailable(unit)) return unit;
    return VectorUnit::None;
}

// CK_SAMPLER: "plain-c" draws in plain C, "sse2" on the SSE2 code even where AVX2 would run;
// anything else is reported (by `reportSamplerChoice`, once something draws) and the best
// path is used.
struct StartingPath {
    bool plainC = !kHasVector;
    VectorUnit unit = bestUnit();
    bool unknown = false; // CK_SAMPLER named no sampler of this machine
};

StartingPath startingPath() {
    StartingPath path;
    const char* v = std::getenv("CK_SAMPLER");
    if (!v || !*v) return path;
    if (std::strcmp(v, "plain-c") == 0) {
        path.plainC = true;
    } else if (std::strcmp(v, "sse2") == 0 && unitAvailable(VectorUnit::Sse2)) {
        path.unit = VectorUnit::Sse2;
    } else {
        path.unknown = true;
    }
    return path;
}

// Must stay above the two atomics: globals in one source file are initialised in order, and both
// copy from this one.
const StartingPath g_start = startingPath();
std::atomic<bool> g_plainC{g_start.plainC};
std::atomic<VectorUnit> g_unit{g_start.unit};

// --- Plain C: pixman's arithmetic written out ---------------------------------------------

// One bilinear sample from premultiplied texels with 7-bit weights (pixman's C
// bilinear_interpolation truncates the same weighted sum).
inline uint32_t interpolate(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int wx, int wy) {
    // The four weights add up to 128 * 128 = 2^14, which the final shift divides out. With wx 64,
    // wy 0 and top texels 200 and 100, left is 25600 and right is 12800; the weighted sum 2457600
    // >> 14 gives 150.
    auto blend = [&](int shift) {
        uint32_t left = ((tl >> shift) & 0xff) * (128 - wy) + ((bl >> shift) & 0xff) * wy;
        uint32_t right = ((tr >> shift) & 0xff) * (128 - wy) + ((br >> shift) & 0xff) * wy;
        return ((left * (128 - wx) + right * wx) >> 14) << shift;
    };
    return blend(0) | blend(8) | blend(16) | blend(24);
}

// Every channel of `x` times `a` / 255, rounded as pixman's UN8x4_MUL_UN8.
inline uint32_t mulChannels(uint32_t x, uint32_t a) {
    auto mul = [a](uint32_t pair) {
        // Works on two channels at once, held 16 bits apart. The largest product plus rounding is
        // 255 * 255 + 128 = 65153, so nothing carries into the neighbour. For 200 times 128, t is
        // 25728, adding t >> 8 (100) gives 25828, and the shift leaves 100.
        uint32_t t = pair * a + 0x00800080;
        return ((t + ((t >> 8) & 0x00ff00ff)) >> 8) & 0x00ff00ff;
    };
    return mul(x & 0x00ff00ff) | mul((x >> 8) & 0x00ff00ff) << 8;
}

// Channel-wise saturating sum, as pixman's UN8x4_ADD_UN8x4.
inline uint32_t addChannels(uint32_t x, uint32_t y) {
    auto add = [](uint32_t a, uint32_t b) {
        uint32_t t = (a & 0x00ff00ff) + (b & 0x00ff00ff);
        // A channel that overflowed has bit 8 set, and 0x100 - 1 = 0xff then fills it; otherwise
        // 0x100 is ORed in and masked away. So 200 + 100 = 300 becomes 255, while 100 + 50 stays
        // 150.
        t |= 0x01000100 - ((t >> 8) & 0x00ff00ff);
        return t & 0x00ff00ff;
    };
    return add(x, y) | add(x >> 8, y >> 8) << 8;
}

// The sample at 16.16 point (fx, fy), for any point, edges included.
template <bool Pad> uint32_t sampleAt(const RowSpan& s, int32_t fx, int32_t fy) {
    // The integer part picks the upper left texel and the top 7 fraction bits are the weight. For
    // fx = 2.75, x1 is 2.25, so ix is 2 and wx is 32: columns 2 and 3 mix as 96 to 32. The
    // arithmetic shift rounds down, so fx = 0.25 gives ix -1 with wx 96.
    int32_t x1 = fx - kHalf, y1 = fy - kHalf;
    int wx = (x1 >> 9) & 0x7f, wy = (y1 >> 9) & 0x7f;
    int ix = x1 >> 16, iy = y1 >> 16;
    const int w = s.width, h = s.height;
    // The unsigned compare rejects negative indices too. An image one pixel wide or high never
    // passes, as it has no second column or row to read.
    if (unsigned(ix) < unsigned(w - 1) && unsigned(iy) < unsigned(h - 1)) {
        const uint32_t* p = s.bits + size_t(iy) * w + ix;
        return interpolate(p[0], p[1], p[w], p[w + 1], wx, wy);
    }
    // Index -1 and the last index still touch one edge texel, so they go on and mix it with
    // transparent black, which softens the border. Farther out, no texel contributes.
    if (!Pad && (ix >= w || ix < -1 || iy >= h || iy < -1)) return 0;
    auto at = [&](int x, int y) {
        if (Pad) return s.bits[size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
        return x >= 0 && x < w && y >= 0 && y < h ? s.bits[size_t(y) * w + x] : 0u;
    };
    return interpolate(at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1), wx, wy);
}

// Pixel `i` of the span, with the 16.16 steps wrapping as the fixed-point sums do.
inline int32_t stepped(int32_t start, int32_t step, int i) {
    // Unsigned arithmetic, because overflow of signed integers is undefined. Multiplying by i lets
    // any chunk start in mid-row and still land on the same points as a running sum.
    return int32_t(uint32_t(start) + uint32_t(step) * uint32_t(i));
}

template <bool Pad>
void samplePlain(const RowSpan& s, int first, int n, const RowSampling& how, uint32_t* out) {
    for (int i = 0; i < n; ++i) {
        uint32_t v =
            sampleAt<Pad>(s, stepped(s.fx, s.dx, first + i), stepped(s.fy, s.dy, first + i));
        // Colorizing keeps only the sample's alpha and scales all four channels of the given
        // colour by it.
        out[i] = how.colorize ? mulChannels(how.color, v >> 24) : v;
    }
}

void blendPlain(const uint32_t* src, int n, uint8_t opacity, RowBlend blend, uint32_t* dst) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = opacity == 255 ? src[i] : mulChannels(src[i], opacity);
        // Exact shortcuts: 0 adds nothing and keeps the target whole (times 255 / 255), and an
        // opaque pixel drawn over leaves the target times 0, which is 0.
        if (s == 0) continue;
        if (blend == RowBlend::Over && s >> 24 == 255) {
            dst[i] = s;
            continue;
        }
        dst[i] = blend == RowBlend::Add ? addChannels(s, dst[i])
                                        : addChannels(s, mulChannels(dst[i], 255 - (s >> 24)));
    }
}

// --- SSE2 -----------------------------------------------------------------------------------
#if defined(CK_SAMPLER_SSE2)

// 16-bit channels times 16-bit factors / 255, rounded as pixman's SSE2 pix_multiply.
inline __m128i mul16(__m128i x, __m128i a) {
    // The sum reaches at most 65153, which fits an unsigned 16-bit lane, so the shifts have to be
    // logical ones.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The alpha of each of the two pixels in 16-bit channels, in all four of its lanes.
inline __m128i alpha16(__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff);
}

// The four texels' channels times their weights, summed: (tl, bl) and (tr, br) interleaved so
// each multiply-add weighs one column's pair. Expanding pixman's two passes (vertical, then
// horizontal, no rounding between) gives exactly these products, so the sum is the same.
inline __m128i bilinear(const uint32_t* p, int w, __m128i leftWeights, __m128i rightWeights) {
    // Reads p[0], p[1], p[w] and p[w + 1], so the caller must have checked that the point is
    // inside. In each 32-bit weight lane the low half belongs to the top texel and the high half
    // to the bottom one, matching the byte interleave. The largest weight, 16384, still fits the
    // signed 16-bit input of the multiply-add.
    const __m128i zero = _mm_setzero_si128();
    __m128i rows = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + w)));
    __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(rows, zero), leftWeights);
    __m128i right = _mm_madd_epi16(_mm_unpackhi_epi8(rows, zero), rightWeights);
    return _mm_srli_epi32(_mm_add_epi32(left, right), 14);
}

// Four pixels a step while all four sample inside the image (with pad, anywhere); the rest
// one by one in plain C.
template <bool Pad>
void sampleVector(const RowSpan& s, int first, int n, const RowSampling& how, uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    auto startOf = [&](int32_t start, int32_t step) {
        // start - half + lane * step, lane by lane, wrapping like the scalar sums.
        __m128i stepLanes = _mm_setr_epi32(0, step, stepped(0, step, 2), stepped(0, step, 3));
        return _mm_add_epi32(_mm_set1_epi32(stepped(start, step, first) - kHalf), stepLanes);
    };
    __m128i vx = startOf(s.fx, s.dx), vy = startOf(s.fy, s.dy);
    const __m128i stepX = _mm_set1_epi32(stepped(0, s.dx, 4)),
                  stepY = _mm_set1_epi32(stepped(0, s.dy, 4));
    const __m128i lastX = _mm_set1_epi32(s.width - 1), lastY = _mm_set1_epi32(s.height - 1);
    const __m128i lastPairX = _mm_set1_epi32(s.width - 2), lastPairY = _mm_set1_epi32(s.height - 2);
    const bool padInVector = s.width >= 2 && s.height >= 2; // a whole block exists
    const __m128i minusOne = _mm_set1_epi32(-1), mask7 = _mm_set1_epi32(0x7f),
                  full = _mm_set1_epi32(128);
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(how.color)), zero);
    const __m128i lowHalf = _mm_set1_epi32(0xffff), rowStep = _mm_set1_epi32(s.width << 16 | 1);
    int i = 0;
    for (; i + 4 <= n; i += 4, vx = _mm_add_epi32(vx, stepX), vy = _mm_add_epi32(vy, stepY)) {
        __m128i ix = _mm_srai_epi32(vx, 16), iy = _mm_srai_epi32(vy, 16);
        __m128i wx = _mm_and_si128(_mm_srli_epi32(vx, 9), mask7);
        __m128i wy = _mm_and_si128(_mm_srli_epi32(vy, 9), mask7);
        if (Pad && padInVector) {
            // Pad repeats the edge texels: a block at or past an edge reads what the nearest
            // block inside reads with all the weight on the edge's side (the same sums), so
            // every lane stays here.
            auto pick = [](__m128i mask, __m128i a, __m128i b) {
                return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
            };
            const __m128i beforeX = _mm_cmpgt_epi32(zero, ix),
                          pastX = _mm_cmpgt_epi32(ix, lastPairX);
            const __m128i beforeY = _mm_cmpgt_epi32(zero, iy),
                          pastY = _mm_cmpgt_epi32(iy, lastPairY);
            ix = pick(beforeX, zero, pick(pastX, lastPairX, ix));
            wx = pick(beforeX, zero, pick(pastX, full, wx));
            iy = pick(beforeY, zero, pick(pastY, lastPairY, iy));
            wy = pick(beforeY, zero, pick(pastY, full, wy));
        } else {
            __m128i inside = _mm_and_si128(
                _mm_and_si128(_mm_cmpgt_epi32(ix, minusOne), _mm_cmpgt_epi32(lastX, ix)),
                _mm_and_si128(_mm_cmpgt_epi32(iy, minusOne), _mm_cmpgt_epi32(lastY, iy)));
            if (_mm_movemask_epi8(inside) != 0xffff) {
                samplePlain<Pad>(s, first + i, 4, how, out + i);
                continue;
            }
        }
        __m128i ax = _mm_sub_epi32(full, wx), ay = _mm_sub_epi32(full, wy);
        // Products of values up to 128 fit the low 16 bits of each lane.
        __m128i leftPairs =
            _mm_or_si128(_mm_mullo_epi16(ax, ay), _mm_slli_epi32(_mm_mullo_epi16(ax, wy), 16));
        __m128i rightPairs =
            _mm_or_si128(_mm_mullo_epi16(wx, ay), _mm_slli_epi32(_mm_mullo_epi16(wx, wy), 16));
        // Texel offsets iy * w + ix in one multiply-add: both are below 2^14 here.
        __m128i offsets = _mm_madd_epi16(
            _mm_or_si128(_mm_and_si128(ix, lowHalf), _mm_slli_epi32(iy, 16)), rowStep);
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), offsets);
        const uint32_t* bits = s.bits;
        const int w = s.width;
        __m128i v0 = bilinear(bits + at[0], w, _mm_shuffle_epi32(leftPairs, 0x00),
                              _mm_shuffle_epi32(rightPairs, 0x00));
        __m128i v1 = bilinear(bits + at[1], w, _mm_shuffle_epi32(leftPairs, 0x55),
                              _mm_shuffle_epi32(rightPairs, 0x55));
        __m128i v2 = bilinear(bits + at[2], w, _mm_shuffle_epi32(leftPairs, 0xaa),
                              _mm_shuffle_epi32(rightPairs, 0xaa));
        __m128i v3 = bilinear(bits + at[3], w, _mm_shuffle_epi32(leftPairs, 0xff),
                              _mm_shuffle_epi32(rightPairs, 0xff));
        __m128i p01 = _mm_packs_epi32(v0, v1), p23 = _mm_packs_epi32(v2, v3);
        if (how.colorize) {
            p01 = mul16(colour16, alpha16(p01));
            p23 = mul16(colour16, alpha16(p23));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(p01, p23));
    }
    samplePlain<Pad>(s, first + i, n - i, how, out + i);
}

void blendVector(const uint32_t* src, int n, uint8_t opacity, RowBlend blend, uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i opacity16 = _mm_set1_epi16(opacity), white16 = _mm_set1_epi16(255);
    const __m128i colourBits = _mm_set1_epi32(0x00ffffff), opaque = _mm_set1_epi32(-1);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        if (opacity != 255) {
            sLo = mul16(sLo, opacity16);
            sHi = mul16(sHi, opacity16);
            s = _mm_packus_epi16(sLo, sHi);
        }
        // Clear samples leave the target as it is; opaque ones drawn over replace it (the
        // target times 0 is 0), so neither needs the target read.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xffff) continue;
        if (blend == RowBlend::Over &&
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(s, colourBits), opaque)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        if (blend == RowBlend::Over) {
            __m128i dLo = mul16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(white16, alpha16(sLo)));
            __m128i dHi = mul16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(white16, alpha16(sHi)));
            d = _mm_packus_epi16(dLo, dHi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(s, d));
    }
    blendPlain(src + i, n - i, opacity, blend, dst + i);
}

// A texture row blended at the plan's columns, one pixel a step.
void blendColumnsVector(const detail::ColumnPlan& p, const uint32_t* texels, int width, bool pad,
                        int n, int64_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i < p.insideFrom; ++i)
        out[i] = detail::blendAtEdge(p, texels, width, pad, i);
    for (; i < p.insideTo; ++i) {
        // t0 and t1 in 16-bit channels, then channel by channel against (128 - wx, wx).
        __m128i pair = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + p.ix[size_t(i)])), zero);
        __m128i byChannel = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
        const int wx = p.wx[size_t(i)];
        const __m128i weights = _mm_set1_epi32(wx << 16 | (128 - wx));
        __m128i sums = _mm_madd_epi16(byChannel, weights);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(sums, sums));
    }
    for (; i < n; ++i)
        out[i] = detail::blendAtEdge(p, texels, width, pad, i);
}

// Many upright rows at once (see UprightRowPlan.h), four pixels a step.
void sampleUprightRowsVector(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how,
                             RowBlend blend, uint32_t* target, ptrdiff_t stride) {
    detail::UprightScratch& sc = detail::uprightScratch();
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(how.color)), zero);
    alignas(16) uint32_t samples[detail::kUprightPart + 8];
    for (int first = 0; first < s.count; first += detail::kUprightPart) {
        const int n = std::min(detail::kUprightPart, s.count - first);
        detail::beginUprightPart(sc, s, first, n);
        auto blendColumns = [&](const uint32_t* texels, int64_t* out) {
            blendColumnsVector(sc.plan, texels, s.width, how.pad, n, out);
        };
        for (int r = 0; r < rows; ++r) {
            const int32_t y = stepped(stepped(s.fy, fyStep, r), 1, -kHalf);
            const int iy = y >> 16, wy = (y >> 9) & 0x7f;
            const int topRow = detail::uprightSourceRow(s, how.pad, iy);
            const int bottomRow = detail::uprightSourceRow(s, how.pad, iy + 1);
            const int64_t* top = detail::blendedRow(sc, s, topRow, bottomRow, blendColumns);
            const int64_t* bottom = detail::blendedRow(sc, s, bottomRow, topRow, blendColumns);
            const __m128i weights = _mm_set1_epi32(wy << 16 | (128 - wy));
            // The two rows' blends against (128 - wy, wy): four channels' sums.
            auto sums = [&](__m128i pairs) {
                return _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 14);
            };
            auto load = [](const int64_t* at) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            };
            for (int i = 0; i < n; i += 4) {
                __m128i t01 = load(top + i), t23 = load(top + i + 2);
                __m128i b01 = load(bottom + i), b23 = load(bottom + i + 2);
                __m128i p01 = _mm_packs_epi32(sums(_mm_unpacklo_epi16(t01, b01)),
                                              sums(_mm_unpackhi_epi16(t01, b01)));
                __m128i p23 = _mm_packs_epi32(sums(_mm_unpacklo_epi16(t23, b23)),
                                              sums(_mm_unpackhi_epi16(t23, b23)));
                if (how.colorize) {
                    p01 = mul16(colour16, alpha16(p01));
                    p23 = mul16(colour16, alpha16(p23));
                }
                _mm_store_si128(reinterpret_cast<__m128i*>(samples + i),
                                _mm_packus_epi16(p01, p23));
            }
            blendVector(samples, n, how.opacity, blend, target + r * stride + first);
        }
    }
}

// --- NEON -----------------------------------------------------------------------------------
#elif defined(CK_SAMPLER_NEON)

// 16-bit channels times 16-bit factors / 255, rounded as pixman's UN8x4_MUL_UN8.
inline uint16x8_t mul16(uint16x8_t x, uint16x8_t a) {
    uint16x8_t t = vmlaq_u16(vdupq_n_u16(0x80), x, a);
    return vshrq_n_u16(vaddq_u16(t, vshrq_n_u16(t, 8)), 8);
}

// Each pixel's alpha in all four of its bytes.
inline uint8x16_t alphas(uint8x16_t px) {
    // The multiplication copies the low byte into all four: alpha 0x80 becomes 0x80808080.
    uint32x4_t a = vshrq_n_u32(vreinterpretq_u32_u8(px), 24);
    return vreinterpretq_u8_u32(vmulq_n_u32(a, 0x01010101u));
}

// The two texels of the top row and of the bottom row weighted vertically (exact 16-bit sums),
// then the two columns horizontally: four 16-bit channels of one sample.
inline uint16x4_t bilinear(const uint32_t* p, int w, int wx, int wy) {
    uint8x8_t top = vreinterpret_u8_u32(vld1_u32(p)), bottom = vreinterpret_u8_u32(vld1_u32(p + w));
    // A vertical sum is at most 255 * 128 = 32640 and fits 16 bits. The low half of column is then
    // the left texel and the high half the right one, and the horizontal pass widens to 32 bits
    // before dividing by 2^14.
    uint16x8_t column = vmull_u8(top, vdup_n_u8(uint8_t(128 - wy)));
    column = vmlal_u8(column, bottom, vdup_n_u8(uint8_t(wy)));
    uint32x4_t v = vmull_n_u16(vget_low_u16(column), uint16_t(128 - wx));
    v = vmlal_n_u16(v, vget_high_u16(column), uint16_t(wx));
    return vshrn_n_u32(v, 14);
}

template <bool Pad>
void sampleVector(const RowSpan& s, int first, int n, const RowSampling& how, uint32_t* out) {
    const int32_t lanes[4] = {0, s.dx, stepped(0, s.dx, 2), stepped(0, s.dx, 3)};
    const int32_t lanesY[4] = {0, s.dy, stepped(0, s.dy, 2), stepped(0, s.dy, 3)};
    int32x4_t vx = vaddq_s32(vdupq_n_s32(stepped(s.fx, s.dx, first) - kHalf), vld1q_s32(lanes));
    int32x4_t vy = vaddq_s32(vdupq_n_s32(stepped(s.fy, s.dy, first) - kHalf), vld1q_s32(lanesY));
    const int32x4_t stepX = vdupq_n_s32(stepped(0, s.dx, 4)),
                    stepY = vdupq_n_s32(stepped(0, s.dy, 4));
    const uint32x4_t lastX = vdupq_n_u32(uint32_t(s.width - 1)),
                     lastY = vdupq_n_u32(uint32_t(s.height - 1));
    const uint16x8_t colour16 = vmovl_u8(vreinterpret_u8_u32(vdup_n_u32(how.color)));
    const int w = s.width;
    const bool padInVector = w >= 2 && s.height >= 2; // a whole block exists
    int i = 0;
    for (; i + 4 <= n; i += 4, vx = vaddq_s32(vx, stepX), vy = vaddq_s32(vy, stepY)) {
        int32x4_t ix = vshrq_n_s32(vx, 16), iy = vshrq_n_s32(vy, 16);
        if (!(Pad && padInVector)) {
            // Unsigned compares: a negative index wraps high and fails as the scalar test does.
            uint32x4_t inside = vandq_u32(vcltq_u32(vreinterpretq_u32_s32(ix), lastX),
                                          vcltq_u32(vreinterpretq_u32_s32(iy), lastY));
            uint32x2_t both = vand_u32(vget_low_u32(inside), vget_high_u32(inside));
            if ((vget_lane_u32(both, 0) & vget_lane_u32(both, 1)) == 0) {
                samplePlain<Pad>(s, first + i, 4, how, out + i);
                continue;
            }
        }
        int32_t xs[4], ys[4], fxs[4], fys[4];
        vst1q_s32(xs, ix);
        vst1q_s32(ys, iy);
        vst1q_s32(fxs, vx);
        vst1q_s32(fys, vy);
        uint16x4_t v[4];
        for (int k = 0; k < 4; ++k) {
            int x = xs[k], y = ys[k], wx = (fxs[k] >> 9) & 0x7f, wy = (fys[k] >> 9) & 0x7f;
            if (Pad && padInVector) {
                // Pad repeats the edge texels: a block at or past an edge reads what the nearest
                // block inside reads with all the weight on the edge's side (the same sums).
                if (x < 0) x = 0, wx = 0;
                if (x > w - 2) x = w - 2, wx = 128;
                if (y < 0) y = 0, wy = 0;
                if (y > s.height - 2) y = s.height - 2, wy = 128;
            }
            v[k] = bilinear(s.bits + size_t(y) * w + x, w, wx, wy);
        }
        uint16x8_t p01 = vcombine_u16(v[0], v[1]), p23 = vcombine_u16(v[2], v[3]);
        if (how.colorize) {
            uint8x16_t a = alphas(vcombine_u8(vmovn_u16(p01), vmovn_u16(p23)));
            p01 = mul16(colour16, vmovl_u8(vget_low_u8(a)));
            p23 = mul16(colour16, vmovl_u8(vget_high_u8(a)));
        }
        vst1q_u8(reinterpret_cast<uint8_t*>(out + i), vcombine_u8(vmovn_u16(p01), vmovn_u16(p23)));
    }
    samplePlain<Pad>(s, first + i, n - i, how, out + i);
}

void blendVector(const uint32_t* src, int n, uint8_t opacity, RowBlend blend, uint32_t* dst) {
    const uint16x8_t opacity16 = vdupq_n_u16(opacity);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint8x16_t s = vld1q_u8(reinterpret_cast<const uint8_t*>(src + i));
        if (opacity != 255)
            s = vcombine_u8(vmovn_u16(mul16(vmovl_u8(vget_low_u8(s)), opacity16)),
                            vmovn_u16(mul16(vmovl_u8(vget_high_u8(s)), opacity16)));
        // Clear samples leave the target as it is; opaque ones drawn over replace it.
        if (vmaxvq_u8(s) == 0) continue;
        if (blend == RowBlend::Over && vminvq_u8(alphas(s)) == 255) {
            vst1q_u8(reinterpret_cast<uint8_t*>(dst + i), s);
            continue;
        }
        uint8x16_t d = vld1q_u8(reinterpret_cast<const uint8_t*>(dst + i));
        if (blend == RowBlend::Over) {
            uint8x16_t inverse = vmvnq_u8(alphas(s));
            d = vcombine_u8(
                vmovn_u16(mul16(vmovl_u8(vget_low_u8(d)), vmovl_u8(vget_low_u8(inverse)))),
                vmovn_u16(mul16(vmovl_u8(vget_high_u8(d)), vmovl_u8(vget_high_u8(inverse)))));
        }
        vst1q_u8(reinterpret_cast<uint8_t*>(dst + i), vqaddq_u8(s, d));
    }
    blendPlain(src + i, n - i, opacity, blend, dst + i);
}

#endif

template <bool Pad>
void sampleChunk(bool vector, const RowSpan& s, int first, int n, const RowSampling& how,
                 uint32_t* out) {
#if defined(CK_SAMPLER_SSE2) || defined(CK_SAMPLER_NEON)
    // Builds without SSE2 or NEON have no sampleVector, so the flag is ignored there and plain C
    // runs.
    if (vector) return sampleVector<Pad>(s, first, n, how, out);
#endif
    (void)vector;
    samplePlain<Pad>(s, first, n, how, out);
}

void blendChunk(bool vector, const uint32_t* src, int n, uint8_t opacity, RowBlend blend,
                uint32_t* dst) {
#if defined(CK_SAMPLER_SSE2) || defined(CK_SAMPLER_NEON)
    if (vector) return blendVector(src, n, opacity, blend, dst);
#endif
    (void)vector;
    blendPlain(src, n, opacity, blend, dst);
}

} // namespace

void reportSamplerChoice() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!g_start.unknown) return;
        const char* v = std::getenv("CK_SAMPLER");
        logf(LogLevel::Warning, "RENDER",
             "CK_SAMPLER='%s' is not a sampler here (plain-c%s); using %s",
             clipForLog(v ? v : "").c_str(), unitAvailable(VectorUnit::Sse2) ? " or sse2" : "",
             g_start.plainC ? "plain C" : vectorUnitName(g_start.unit));
    });
}

SamplerPath samplerPath() {
    return g_plainC.load(std::memory_order_relaxed) ? SamplerPath::PlainC : SamplerPath::Vector;
}

void setSamplerPath(SamplerPath path) {
    // A request for the vector path is turned into plain C when the build has no vector code, so
    // samplerPath reports plain C there.
    g_plainC.store(path == SamplerPath::PlainC || !kHasVector, std::memory_order_relaxed);
}

VectorUnit vectorUnit() {
    return g_unit.load(std::memory_order_relaxed);
}

bool vectorUnitAvailable(VectorUnit unit) {
    return unitAvailable(unit);
}

// Refusing a unit that cannot run keeps its instructions from being reached on such a CPU. The
// plain C setting is not touched: while it is on, the new unit waits for setSamplerPath. None is
// accepted and makes sampleRowInto draw in plain C.
bool setVectorUnit(VectorUnit unit) {
    if (!unitAvailable(unit)) return false;
    g_unit.store(unit, std::memory_order_relaxed);
    return true;
}

const char* vectorUnitName(VectorUnit unit) {
    switch (unit) {
    case VectorUnit::Avx2:
        return "AVX2";
    case VectorUnit::Sse2:
        return "SSE2";
    case VectorUnit::Neon:
        return "NEON";
    case VectorUnit::None:
        break;
    }
    return "plain C";
}

bool samplerTakesUprightRows() {
    if (g_plainC.load(std::memory_order_relaxed)) return false;
    const VectorUnit unit = g_unit.load(std::memory_order_relaxed);
#if defined(__EMSCRIPTEN__)
    // In the browser pixman runs plain C, which even the SSE2 code (WebAssembly SIMD) beats.
    if (unit == VectorUnit::Sse2) return true;
#endif
    return unit == VectorUnit::Avx2;
}

const char* vectorSamplerName() {
    return vectorUnitName(vectorUnit());
}

void sampleRowInto(const RowSpan& span, const RowSampling& sampling, RowBlend blend,
                   uint32_t* target) {
    // Nothing is drawn for an empty row or image. The size check also protects the padded lookup,
    // where clamping to 0..width - 1 is undefined for a width of 0.
    if (span.count <= 0 || !span.bits || span.width <= 0 || span.height <= 0) return;
    // Both settings are read once for the row, so a change made meanwhile cannot mix two paths
    // within it.
    const bool plain = g_plainC.load(std::memory_order_relaxed);
    const VectorUnit unit = g_unit.load(std::memory_order_relaxed);
#if defined(CK_SAMPLER_AVX2)
    if (!plain && unit == VectorUnit::Avx2)
        return detail::sampleRowAvx2(span, sampling, blend, target);
#endif
    const bool vector = !plain && unit != VectorUnit::None;
    alignas(16) uint32_t chunk[kChunk];
    // A row of 150 pixels goes as 64, 64 and 22; in the last chunk a vector path does 20 pixels
    // and plain C the other 2.
    for (int first = 0; first < span.count; first += kChunk) {
        int n = std::min(kChunk, span.count - first);
        // Padding is chosen here, once a chunk, as a template argument, which keeps the test out
        // of the per-pixel code.
        if (sampling.pad)
            sampleChunk<true>(vector, span, first, n, sampling, chunk);
        else
            sampleChunk<false>(vector, span, first, n, sampling, chunk);
        blendChunk(vector, chunk, n, sampling.opacity, blend, target + first);
    }
}

void sampleUprightRowsInto(const RowSpan& span, int32_t fyStep, int rows,
                           const RowSampling& sampling, RowBlend blend, uint32_t* target,
                           ptrdiff_t stride) {
    if (rows <= 0 || span.count <= 0 || !span.bits || span.width <= 0 || span.height <= 0) return;
#if defined(CK_SAMPLER_AVX2)
    if (!g_plainC.load(std::memory_order_relaxed) &&
        g_unit.load(std::memory_order_relaxed) == VectorUnit::Avx2 &&
        detail::sampleUprightRowsAvx2(span, fyStep, rows, sampling, blend, target, stride))
        return;
#endif
#if defined(CK_SAMPLER_SSE2)
    if (!g_plainC.load(std::memory_order_relaxed) &&
        g_unit.load(std::memory_order_relaxed) == VectorUnit::Sse2 && span.dy == 0 &&
        detail::uprightRowsFit(span))
        return sampleUprightRowsVector(span, fyStep, rows, sampling, blend, target, stride);
#endif
#if defined(CK_UPRIGHT_NEON)
    if (!g_plainC.load(std::memory_order_relaxed) &&
        g_unit.load(std::memory_order_relaxed) == VectorUnit::Neon &&
        detail::sampleUprightRowsNeon(span, fyStep, rows, sampling, blend, target, stride))
        return;
#endif
    RowSpan row = span;
    for (int r = 0; r < rows; ++r) {
        row.fy = stepped(span.fy, fyStep, r);
        sampleRowInto(row, sampling, blend, target + r * stride);
    }
}

} // namespace ck
