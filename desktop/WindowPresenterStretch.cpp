/*
 * Stretches the changed parts of a 32-bit frame into a window surface, giving the pixels SDL's own
 * scaled blit would give. `fit` runs first: it has SDL stretch a strip of numbered pixels, reads
 * back which frame column or row landed at each window position, and learns what the blit does to
 * the top byte. `stretch` then looks up the window columns and rows that show a frame rectangle
 * and fills just those. It relies on the maps and masks `fit` stored, so it needs a `fit` that
 * returned true for the same sizes and format.
 */
#include "desktop/WindowPresenterStretch.h"

#include "engine/platform/Log.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CK_STRETCH_X86 1
#endif

namespace ck {
namespace {

constexpr uint32_t kRgb = 0x00ffffffu;

// SDL's stretch of `source` (ARGB8888) into a new surface of `w` × `h` in `format`; the first
// row or column of the result, or empty when SDL cannot do it.
std::vector<uint32_t> sdlStretch(const std::vector<uint32_t>& source, int sw, int sh, int w, int h,
                                 uint32_t format) {
    // The surface made from this copy borrows its memory, so the vector has to outlive `from`.
    std::vector<uint32_t> pixels(source);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), sw, sh, 32, sw * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    std::vector<uint32_t> out;
    if (from && to) {
        // Surfaces with an alpha channel blend by default, which would mix a probe pixel with the
        // target by its alpha instead of copying it.
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        if (SDL_BlitScaled(from, nullptr, to, nullptr) == 0) {
            SDL_LockSurface(to);
            const auto* bytes = static_cast<const uint8_t*>(to->pixels);
            for (int i = 0; i < std::max(w, h); ++i) {
                // Callers keep `w` or `h` at 1. A single row is read 4 bytes at a time, a single
                // column by the pitch, since rows may be padded.
                size_t at = h == 1 ? size_t(i) * 4 : size_t(i) * to->pitch;
                uint32_t v;
                std::memcpy(&v, bytes + at, 4);
                out.push_back(v);
            }
            SDL_UnlockSurface(to);
        }
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    return out;
}

// Frame columns (rows) 0 .. n - 1 stretched to `size` window pixels: which one each shows.
bool readMap(int n, int size, bool columns, uint32_t format, std::vector<int32_t>& map) {
    std::vector<uint32_t> coords(static_cast<size_t>(n));
    // Each pixel carries its own index in the low 24 bits; the top byte is left out because the
    // blit may change it.
    for (int i = 0; i < n; ++i)
        coords[size_t(i)] = 0xff000000u | uint32_t(i);
    std::vector<uint32_t> shown = columns ? sdlStretch(coords, n, 1, size, 1, format)
                                          : sdlStretch(coords, 1, n, 1, size, format);
    if (shown.size() != size_t(size)) return false;
    map.resize(size_t(size));
    for (int i = 0; i < size; ++i) {
        int32_t v = int32_t(shown[size_t(i)] & kRgb);
        // An index outside the frame would make `stretch` read past a row, and a falling one would
        // break the binary search in `firstAtLeast`.
        if (v >= n || (i > 0 && v < map[size_t(i - 1)])) return false;
        map[size_t(i)] = v;
    }
    return true;
}

// With `keep` 0x00ffffff and `set` 0xff000000, a frame pixel 0x00123456 is written as 0xff123456.
void stretchRowPlain(const uint32_t* src, const int32_t* columns, int count, uint32_t keep,
                     uint32_t set, uint32_t* dst) {
    for (int i = 0; i < count; ++i)
        dst[i] = (src[columns[i]] & keep) | set;
}

#ifdef CK_STRETCH_X86
// Only this function is built with AVX2 instructions, so `hasAvx2` must be true before it is
// called. Of 21 pixels, 16 go through the vector loop and 5 through the plain one.
__attribute__((target("avx2"))) void stretchRowAvx2(const uint32_t* src, const int32_t* columns,
                                                    int count, uint32_t keep, uint32_t set,
                                                    uint32_t* dst) {
    const __m256i keepV = _mm256_set1_epi32(int(keep)), setV = _mm256_set1_epi32(int(set));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 4);
        v = _mm256_or_si256(_mm256_and_si256(v, keepV), setV);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    }
    stretchRowPlain(src, columns + i, count - i, keep, set, dst + i);
}

// Twice as wide, from an even column: each frame pixel twice, four at a time, into `dst` and
// (when not null) the row below it, `also`.
void doubleRowSse2(const uint32_t* src, int count, uint32_t keep, uint32_t set, uint32_t* dst,
                   uint32_t* also) {
    const __m128i keepV = _mm_set1_epi32(int(keep)), setV = _mm_set1_epi32(int(set));
    uint32_t* second = also ? also : dst;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i / 2));
        v = _mm_or_si128(_mm_and_si128(v, keepV), setV);
        // Pixels a b c d become a a b b in `low` and c c d d in `high`.
        const __m128i low = _mm_unpacklo_epi32(v, v), high = _mm_unpackhi_epi32(v, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second + i + 4), high);
    }
    for (; i < count; ++i)
        dst[i] = second[i] = (src[i / 2] & keep) | set;
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

} // namespace

bool FrameStretch::fit(int frameW, int frameH, const SDL_Surface& surface) {
    const uint32_t format = surface.format->format;
    // The answer for unchanged sizes and format is remembered, failures included, so the probing
    // and its warning are not repeated for each frame.
    if (m_frameW == frameW && m_frameH == frameH && m_surfaceW == surface.w &&
        m_surfaceH == surface.h && m_format == format)
        return m_fitted;
    m_frameW = frameW, m_frameH = frameH, m_surfaceW = surface.w, m_surfaceH = surface.h;
    m_format = format;
    m_fitted = false;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (frameW <= 0 || frameH <= 0 || frameW > int(kRgb) || frameH > int(kRgb)) return false;
    if (!readMap(frameW, surface.w, true, format, m_columns) ||
        !readMap(frameH, surface.h, false, format, m_rows)) {
        logf(LogLevel::Warning, "WINDOW", "cannot read SDL's stretch of %d × %d to %d × %d", frameW,
             frameH, surface.w, surface.h);
        return false;
    }
    // What the blit makes of the alpha byte: cleared, set or kept.
    const std::vector<uint32_t> clearShown = sdlStretch({0x00123456u}, 1, 1, 1, 1, format);
    const std::vector<uint32_t> opaqueShown = sdlStretch({0xff123456u}, 1, 1, 1, 1, format);
    if (clearShown.size() != 1 || opaqueShown.size() != 1) return false;
    const uint32_t clear = clearShown[0], opaque = opaqueShown[0];
    if ((clear & kRgb) != 0x123456u || (opaque & kRgb) != 0x123456u) return false;
    const uint32_t fromClear = clear >> 24, fromOpaque = opaque >> 24;
    // The two probes had top bytes 0x00 and 0xff. If both came back unchanged, the byte is kept;
    // if both came back as the same 0x00 or 0xff, that constant is written. Another result fits
    // neither mask and is refused.
    if (fromClear == 0 && fromOpaque == 0xff)
        m_keep = 0xffffffffu, m_set = 0;
    else if (fromClear == fromOpaque && (fromClear == 0 || fromClear == 0xff))
        m_keep = kRgb, m_set = fromClear << 24;
    else
        return false;
    // The width alone does not prove that SDL shows column i / 2 at i, so the map is checked
    // before the doubling path may skip it.
    m_doubledWidth = surface.w == 2 * frameW;
    for (int i = 0; m_doubledWidth && i < surface.w; ++i)
        m_doubledWidth = m_columns[size_t(i)] == i / 2;
    m_fitted = true;
    return true;
}

int FrameStretch::firstAtLeast(const std::vector<int32_t>& map, int v) {
    return int(std::lower_bound(map.begin(), map.end(), v) - map.begin());
}

SDL_Rect FrameStretch::stretch(const Texture& frame, int x, int y, int w, int h,
                               SDL_Surface& surface) const {
    // With the map 0 0 1 1 2 2, frame column 1 (x = 1, w = 1) gives window columns 2 to 4, the end
    // excluded. When shrinking with the map 0 2 4, both bounds are 1: no window column shows it.
    const int cx0 = firstAtLeast(m_columns, x), cx1 = firstAtLeast(m_columns, x + w);
    const int cy0 = firstAtLeast(m_rows, y), cy1 = firstAtLeast(m_rows, y + h);
    if (cx0 >= cx1 || cy0 >= cy1) return {0, 0, 0, 0};
    const int count = cx1 - cx0;
    const int32_t* columns = m_columns.data() + cx0;
    auto* base = static_cast<uint8_t*>(surface.pixels);
    for (int row = cy0; row < cy1; ++row) {
        auto* dst = reinterpret_cast<uint32_t*>(base + size_t(row) * surface.pitch) + cx0;
        // The row above already has the masks applied, so it can be copied as it is. `row > cy0`
        // also keeps the index from reaching -1 at the top.
        if (row > cy0 && m_rows[size_t(row)] == m_rows[size_t(row - 1)]) {
            std::memcpy(dst, reinterpret_cast<const uint8_t*>(dst) - surface.pitch,
                        size_t(count) * 4);
            continue;
        }
        const uint32_t* src = frame.pixels() + size_t(m_rows[size_t(row)]) * m_frameW;
#ifdef CK_STRETCH_X86
        if (m_doubledWidth) {
            // The row below shows the same frame row (twice as high too): both in one pass.
            const bool twice = row + 1 < cy1 && m_rows[size_t(row + 1)] == m_rows[size_t(row)];
            uint32_t* below =
                twice ? reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + surface.pitch)
                      : nullptr;
            doubleRowSse2(src + columns[0], count, m_keep, m_set, dst, below);
            // Skips the row just filled from below. A third row showing the same frame row is then
            // copied from it by the test at the top of the loop.
            row += twice;
            continue;
        }
        if (hasAvx2()) {
            stretchRowAvx2(src, columns, count, m_keep, m_set, dst);
            continue;
        }
#endif
        stretchRowPlain(src, columns, count, m_keep, m_set, dst);
    }
    return {cx0, cy0, count, cy1 - cy0};
}

} // namespace ck
