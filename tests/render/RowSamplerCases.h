#pragma once
// Random rows for the row sampler, and a check that every path of this build gives the plain C
// path's bytes. Needs only the sampler itself, so a cross-compiled check program can run it
// where the rest of the engine's libraries are not installed.
#include "engine/render/RowSampler.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace ck::test {

struct SamplerCase {
    int width, height;
    RowSpan span;
    RowSampling sampling;
    RowBlend blend;
    std::vector<uint32_t> target;
};

/// Premultiplied texels with alpha from 0 to 255, some rows fully opaque and some transparent.
inline std::vector<uint32_t> samplerTexels(std::mt19937& random, int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = y % 7 == 0 ? 255 : y % 11 == 0 ? 0 : random() & 0xff;
            auto c = [&] { return (uint32_t(random() & 0xff) * a + 127) / 255; };
            px[size_t(y) * w + x] = a << 24 | c() << 16 | c() << 8 | c();
        }
    return px;
}

/// `count` cases over `texels` (which must outlive them): turned, scaled and mirrored rows that
/// start inside, across and outside the image, every edge rule, blend, colorize and opacity.
inline std::vector<SamplerCase>
samplerCases(std::mt19937& random, const std::vector<uint32_t>& texels, int w, int h, int count) {
    std::vector<SamplerCase> cases;
    std::uniform_int_distribution<int32_t> start(-8 << 16, (w + 8) << 16);
    std::uniform_int_distribution<int32_t> startY(-8 << 16, (h + 8) << 16);
    std::uniform_int_distribution<int32_t> step(-0x24000, 0x24000);
    for (int i = 0; i < count; ++i) {
        SamplerCase c{w, h, {}, {}, RowBlend::Over, {}};
        c.span.bits = texels.data();
        c.span.width = w;
        c.span.height = h;
        c.span.fx = start(random);
        c.span.fy = startY(random);
        c.span.dx = step(random);
        c.span.dy = i % 3 == 0 ? 0 : step(random); // upright rows too
        c.span.count = int(random() % 150);
        c.sampling.pad = i % 2 == 1;
        c.sampling.colorize = i % 5 == 2;
        c.sampling.color = uint32_t(random()) | 0xff000000u;
        c.sampling.opacity = c.sampling.colorize || i % 4 == 0 ? 255 : uint8_t(random());
        c.blend = i % 3 == 1 ? RowBlend::Add : RowBlend::Over;
        c.target.resize(size_t(c.span.count));
        for (uint32_t& p : c.target) {
            uint32_t a = random() & 0xff;
            p = a << 24 | (uint32_t(random()) & 0x00ffffffu & (a * 0x010101u));
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

/// The vector units this machine runs, best first (none where the build has no vector path).
inline std::vector<VectorUnit> vectorUnits() {
    std::vector<VectorUnit> units;
    for (VectorUnit unit : {VectorUnit::Avx2, VectorUnit::Sse2, VectorUnit::Neon})
        if (vectorUnitAvailable(unit)) units.push_back(unit);
    return units;
}

/// The target after sampling `c` along `path`, on `unit` when that is the vector path.
inline std::vector<uint32_t> sampledWith(SamplerPath path, const SamplerCase& c,
                                         VectorUnit unit = vectorUnit()) {
    SamplerPath before = samplerPath();
    VectorUnit unitBefore = vectorUnit();
    setSamplerPath(path);
    setVectorUnit(unit);
    std::vector<uint32_t> out = c.target;
    sampleRowInto(c.span, c.sampling, c.blend, out.data());
    setSamplerPath(before);
    setVectorUnit(unitBefore);
    return out;
}

/// Where `vector` first differs from `plain`, described; empty when they agree.
inline std::string firstDifference(const SamplerCase& c, const std::vector<uint32_t>& plain,
                                   const std::vector<uint32_t>& vector, VectorUnit unit) {
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == vector[i]) continue;
        char line[320];
        std::snprintf(line, sizeof line,
                      "%d x %d texture, row of %d from (%d, %d) step (%d, %d), pad %d, "
                      "colorize %d, opacity %d, %s: pixel %zu is %08x in plain C, %08x in %s",
                      c.width, c.height, c.span.count, c.span.fx, c.span.fy, c.span.dx, c.span.dy,
                      c.sampling.pad, c.sampling.colorize, c.sampling.opacity,
                      c.blend == RowBlend::Add ? "add" : "over", i, plain[i], vector[i],
                      vectorUnitName(unit));
        return line;
    }
    return {};
}

/// Compares every vector unit of this machine with plain C over many rows; the first difference
/// described in `failure`. True when every byte agrees.
inline bool vectorMatchesPlainC(unsigned seed, int rows, std::string& failure) {
    std::mt19937 random(seed);
    for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 5}, std::pair{2, 2}, std::pair{256, 9}}) {
        std::vector<uint32_t> texels = samplerTexels(random, w, h);
        for (const SamplerCase& c : samplerCases(random, texels, w, h, rows)) {
            auto plain = sampledWith(SamplerPath::PlainC, c);
            for (VectorUnit unit : vectorUnits()) {
                failure =
                    firstDifference(c, plain, sampledWith(SamplerPath::Vector, c, unit), unit);
                if (!failure.empty()) return false;
            }
        }
    }
    return true;
}

/// `n` premultiplied pixels of any alpha.
inline std::vector<uint32_t> premultipliedPixels(std::mt19937& random, size_t n) {
    std::vector<uint32_t> px(n);
    for (uint32_t& p : px) {
        uint32_t a = random() & 0xff;
        p = a << 24 | (uint32_t(random()) & 0x00ffffffu & (a * 0x010101u));
    }
    return px;
}

/// A random block of upright rows over a `w` × `h` texture: enlarged or shrunk, mirrored or
/// flipped, across the edges; case number `b` takes the edge rule, blend, colorize and opacity
/// in turn. `target` holds premultiplied pixels of any alpha.
struct UprightBlock {
    RowSpan span;
    int32_t fyStep;
    int rows;
    RowSampling how;
    RowBlend blend;
    std::vector<uint32_t> target;
};

inline UprightBlock randomUprightBlock(std::mt19937& random, const std::vector<uint32_t>& texels,
                                       int w, int h, int b, int maxCount, int maxRows) {
    std::uniform_int_distribution<int32_t> start(-8 << 16, (w + 8) << 16);
    std::uniform_int_distribution<int32_t> startY(-8 << 16, (h + 8) << 16);
    std::uniform_int_distribution<int32_t> step(-0x30000, 0x30000);
    UprightBlock k;
    k.span = {texels.data(),
              w,
              h,
              start(random),
              startY(random),
              step(random),
              0,
              int(1 + random() % unsigned(maxCount))};
    k.fyStep = step(random);
    k.rows = int(1 + random() % unsigned(maxRows));
    k.how.pad = b % 2 == 0;
    k.how.colorize = b % 3 == 1;
    k.how.color = uint32_t(random()) | 0xff000000u;
    k.how.opacity = b % 4 == 3 ? uint8_t(random()) : 255;
    k.blend = b % 5 == 2 ? RowBlend::Add : RowBlend::Over;
    k.target = premultipliedPixels(random, size_t(k.span.count) * size_t(k.rows));
    return k;
}

/// The block drawn by plain C one row at a time, into a copy of its target.
inline std::vector<uint32_t> plainUprightRows(const UprightBlock& k) {
    const SamplerPath before = samplerPath();
    setSamplerPath(SamplerPath::PlainC);
    std::vector<uint32_t> target = k.target;
    for (int r = 0; r < k.rows; ++r) {
        RowSpan row = k.span;
        row.fy = int32_t(uint32_t(k.span.fy) + uint32_t(k.fyStep) * uint32_t(r));
        sampleRowInto(row, k.how, k.blend, target.data() + size_t(r) * k.span.count);
    }
    setSamplerPath(before);
    return target;
}

/// Many upright rows at once (`sampleUprightRowsInto`) on every vector unit of this machine
/// against plain C drawing them one by one, over random blocks of rows: enlarged and shrunk,
/// mirrored and flipped, across the edges, every edge rule, blend, colorize and opacity. The
/// first difference described in `failure`; true when every byte agrees.
inline bool uprightRowsMatchPlainC(unsigned seed, int blocks, std::string& failure) {
    std::mt19937 random(seed);
    const SamplerPath pathBefore = samplerPath();
    const VectorUnit unitBefore = vectorUnit();
    bool same = true;
    for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 5}, std::pair{2, 2}, std::pair{600, 9}}) {
        std::vector<uint32_t> texels = samplerTexels(random, w, h);
        for (int b = 0; b < blocks && same; ++b) {
            const UprightBlock block = randomUprightBlock(random, texels, w, h, b, 700, 24);
            const RowSpan& span = block.span;
            const int32_t fyStep = block.fyStep;
            const int rows = block.rows;
            const RowSampling& how = block.how;
            const RowBlend blend = block.blend;
            const std::vector<uint32_t>& background = block.target;
            std::vector<uint32_t> plain = plainUprightRows(block);
            setSamplerPath(SamplerPath::Vector);
            for (VectorUnit unit : vectorUnits()) {
                setVectorUnit(unit);
                std::vector<uint32_t> drawn = background;
                sampleUprightRowsInto(span, fyStep, rows, how, blend, drawn.data(), span.count);
                for (size_t i = 0; i < drawn.size() && same; ++i) {
                    if (drawn[i] == plain[i]) continue;
                    char line[320];
                    std::snprintf(line, sizeof line,
                                  "%d x %d texture, %d rows of %d from (%d, %d) step (%d, %d), "
                                  "pad %d, colorize %d, opacity %d: pixel %zu of row %zu is "
                                  "%08x in plain C, %08x in %s",
                                  w, h, rows, span.count, span.fx, span.fy, span.dx, fyStep,
                                  how.pad, how.colorize, how.opacity, i % size_t(span.count),
                                  i / size_t(span.count), plain[i], drawn[i], vectorUnitName(unit));
                    failure = line;
                    same = false;
                }
            }
        }
    }
    setSamplerPath(pathBefore);
    setVectorUnit(unitBefore);
    return same;
}

} // namespace ck::test
