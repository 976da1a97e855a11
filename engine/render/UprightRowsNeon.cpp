// Many upright rows at once on NEON (see UprightRowPlan.h): four pixels a step.
#include "engine/render/UprightRowsNeon.h"

#if defined(CK_UPRIGHT_NEON)
#include "engine/render/UprightRowPlan.h"

#include <arm_neon.h>

#include <algorithm>
#include <cstring>

namespace ck::detail {
namespace {

// Half a texel in 16.16: a sample reads the 2 x 2 block around the point half a texel up and left.
constexpr int32_t kHalf = 0x8000;

int32_t stepped(int32_t start, int32_t step, int i) {
    return int32_t(uint32_t(start) + uint32_t(step) * uint32_t(i));
}

// Texture row `texels` blended at the plan's columns into `out`. Inside, the four pixels' pairs
// are four 64-bit loads, split into left and right texels and weighed against (128 - wx, wx)
// byte by byte: the same 16-bit sums as blendAtEdge.
void blendRow(const ColumnPlan& p, const uint32_t* texels, int width, bool pad, int n,
              int64_t* out) {
    int i = 0;
    for (; i < p.insideFrom; ++i)
        out[i] = blendAtEdge(p, texels, width, pad, i);
    // Held in locals: the stores below could otherwise alias the plan's own fields.
    const int32_t* ix = p.ix.data();
    const int32_t* wx = p.wx.data();
    const int insideTo = p.insideTo;
    const uint8x16_t full = vdupq_n_u8(128);
    for (; i + 4 <= insideTo; i += 4) {
        const uint32x4_t first =
            vcombine_u32(vld1_u32(texels + ix[i]), vld1_u32(texels + ix[i + 1]));
        const uint32x4_t second =
            vcombine_u32(vld1_u32(texels + ix[i + 2]), vld1_u32(texels + ix[i + 3]));
        const uint8x16_t left = vreinterpretq_u8_u32(vuzp1q_u32(first, second));
        const uint8x16_t right = vreinterpretq_u8_u32(vuzp2q_u32(first, second));
        // Each pixel's wx (below 128) in all four of its bytes.
        const uint8x16_t w = vreinterpretq_u8_u32(
            vmulq_n_u32(vreinterpretq_u32_s32(vld1q_s32(wx + i)), 0x01010101u));
        const uint8x16_t a = vsubq_u8(full, w);
        const uint16x8_t p01 = vmlal_u8(vmull_u8(vget_low_u8(left), vget_low_u8(a)),
                                        vget_low_u8(right), vget_low_u8(w));
        const uint16x8_t p23 = vmlal_high_u8(vmull_high_u8(left, a), right, w);
        vst1q_s64(out + i, vreinterpretq_s64_u16(p01));
        vst1q_s64(out + i + 2, vreinterpretq_s64_u16(p23));
    }
    for (; i < n; ++i)
        out[i] = blendAtEdge(p, texels, width, pad, i);
}

// Two pixels' blended top and bottom texture rows against (128 - wy, wy), then >> 14: their
// eight channels, each at most 255.
inline uint16x8_t vertical(int64x2_t top, int64x2_t bottom, uint16_t above, uint16_t wy) {
    const uint16x8_t t = vreinterpretq_u16_s64(top), b = vreinterpretq_u16_s64(bottom);
    const uint32x4_t lo = vmlal_n_u16(vmull_n_u16(vget_low_u16(t), above), vget_low_u16(b), wy);
    const uint32x4_t hi = vmlal_high_n_u16(vmull_high_n_u16(t, above), b, wy);
    return vshrn_high_n_u32(vshrn_n_u32(lo, 14), hi, 14);
}

// Bytes times bytes / 255, rounded as pixman's UN8x4_MUL_UN8: with m = x a,
// (m + ((m + 128) >> 8) + 128) >> 8 is (t + (t >> 8)) >> 8 for t = m + 128.
inline uint8x16_t mulBytes(uint8x16_t x, uint8x16_t a) {
    const uint16x8_t lo = vmull_u8(vget_low_u8(x), vget_low_u8(a));
    const uint16x8_t hi = vmull_high_u8(x, a);
    return vcombine_u8(vrshrn_n_u16(vrsraq_n_u16(lo, lo, 8), 8),
                       vrshrn_n_u16(vrsraq_n_u16(hi, hi, 8), 8));
}

// Each pixel's alpha in all four of its bytes.
inline uint8x16_t alphas(uint8x16_t px) {
    const uint8x16_t picks = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    return vqtbl1q_u8(px, picks);
}

// Four samples colorized, faded and blended into `out[0 .. 4)` as the plain C path does.
template <RowBlend Blend, bool Colorize, bool Faded>
inline void storeSamples(uint8x16_t colour, uint8x16_t opacity, uint32_t* out, uint8x16_t s) {
    if (Colorize) s = mulBytes(colour, alphas(s));
    if (Faded) s = mulBytes(s, opacity);
    const uint32x4_t pixels = vreinterpretq_u32_u8(s);
    // Most of a sprite is clear around it and opaque inside: zero bytes leave the target as it
    // is (OVER keeps it whole, ADD adds nothing), and opaque ones drawn over replace it.
    if (vmaxvq_u32(pixels) == 0) return;
    if (Blend == RowBlend::Over &&
        vminvq_u32(vorrq_u32(pixels, vdupq_n_u32(0x00ffffffu))) == 0xffffffffu) {
        vst1q_u32(out, pixels);
        return;
    }
    uint8x16_t d = vreinterpretq_u8_u32(vld1q_u32(out));
    if (Blend == RowBlend::Over) d = mulBytes(d, vmvnq_u8(alphas(s)));
    vst1q_u32(out, vreinterpretq_u32_u8(vqaddq_u8(s, d)));
}

template <RowBlend Blend, bool Colorize, bool Faded>
void drawRows(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how, uint32_t* target,
              ptrdiff_t stride) {
    UprightScratch& sc = uprightScratch();
    const uint8x16_t colour = vreinterpretq_u8_u32(vdupq_n_u32(how.color));
    const uint8x16_t opacity = vdupq_n_u8(how.opacity);
    for (int first = 0; first < s.count; first += kUprightPart) {
        const int n = std::min(kUprightPart, s.count - first);
        beginUprightPart(sc, s, first, n);
        auto blend = [&](const uint32_t* texels, int64_t* out) {
            blendRow(sc.plan, texels, s.width, how.pad, n, out);
        };
        const int whole = n & ~3;
        for (int r = 0; r < rows; ++r) {
            const int32_t y = stepped(stepped(s.fy, fyStep, r), 1, -kHalf);
            const int iy = y >> 16, wy = (y >> 9) & 0x7f;
            const int topRow = uprightSourceRow(s, how.pad, iy);
            const int bottomRow = uprightSourceRow(s, how.pad, iy + 1);
            const int64_t* top = blendedRow(sc, s, topRow, bottomRow, blend);
            const int64_t* bottom = blendedRow(sc, s, bottomRow, topRow, blend);
            const uint16_t above = uint16_t(128 - wy), below = uint16_t(wy);
            auto samples = [&](int i) {
                return vcombine_u8(
                    vmovn_u16(vertical(vld1q_s64(top + i), vld1q_s64(bottom + i), above, below)),
                    vmovn_u16(
                        vertical(vld1q_s64(top + i + 2), vld1q_s64(bottom + i + 2), above, below)));
            };
            uint32_t* out = target + r * stride + first;
            for (int i = 0; i < whole; i += 4)
                storeSamples<Blend, Colorize, Faded>(colour, opacity, out + i, samples(i));
            if (whole < n) {
                // The row's last few pixels go through a copy, so nothing past them is touched
                // (the blended rows hold n rounded up to eight).
                uint32_t rest[4] = {};
                const size_t bytes = size_t(n - whole) * sizeof(uint32_t);
                std::memcpy(rest, out + whole, bytes);
                storeSamples<Blend, Colorize, Faded>(colour, opacity, rest, samples(whole));
                std::memcpy(out + whole, rest, bytes);
            }
        }
    }
}

template <RowBlend Blend>
void drawRowsAs(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how,
                uint32_t* target, ptrdiff_t stride) {
    const bool faded = how.opacity != 255;
    if (how.colorize)
        faded ? drawRows<Blend, true, true>(s, fyStep, rows, how, target, stride)
              : drawRows<Blend, true, false>(s, fyStep, rows, how, target, stride);
    else
        faded ? drawRows<Blend, false, true>(s, fyStep, rows, how, target, stride)
              : drawRows<Blend, false, false>(s, fyStep, rows, how, target, stride);
}

} // namespace

bool sampleUprightRowsNeon(const RowSpan& s, int32_t fyStep, int rows, const RowSampling& how,
                           RowBlend blend, uint32_t* target, ptrdiff_t stride) {
    // Only where the x sums run one way without wrapping; the rows' y sums may wrap as they like.
    if (s.dy != 0 || rows <= 0 || s.count <= 0 || !uprightRowsFit(s)) return false;
    blend == RowBlend::Add ? drawRowsAs<RowBlend::Add>(s, fyStep, rows, how, target, stride)
                           : drawRowsAs<RowBlend::Over>(s, fyStep, rows, how, target, stride);
    return true;
}

} // namespace ck::detail

#endif
