/*
 * Checks that the row sampler writes the same bytes whichever code draws them: plain C is drawn
 * first as the reference, then each vector unit of the machine starts from an identical copy of
 * the target and is compared byte for byte. Random rows come from the shared case helpers, while
 * fixed tables add rows chosen by hand. The blend itself is held against pixman. Sampler path and
 * vector unit are settings that outlive a test, so whatever changes them must put them back, or
 * the test of the starting path could see a leftover choice.
 */
#include "RowSamplerCases.h"

#include "engine/render/RowSampler.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace ck {
namespace {

// The suite runs more than once under ctest, with CK_SAMPLER=plain-c and (on x86-64) sse2:
// those runs must really draw on that path.
TEST(RowSampler, TheEnvironmentChoosesThePathAtStart) {
    const char* v = std::getenv("CK_SAMPLER");
    // An unset variable becomes the empty string, since building a string from a null pointer is
    // undefined.
    const std::string chosen = v ? v : "";
    // Any value but plain-c, sse2 included, expects the vector path; sse2 only narrows the unit,
    // checked below.
    EXPECT_EQ(samplerPath(), chosen == "plain-c" ? SamplerPath::PlainC : SamplerPath::Vector)
        << "vector path: " << vectorSamplerName();
    std::vector<VectorUnit> units = test::vectorUnits();
    // The helper lists units best first, so the front one is the expected default. This is checked
    // on a plain-c run too, where the unit is chosen although the path does not draw with it.
    VectorUnit expected = units.empty() ? VectorUnit::None : units.front();
    if (chosen == "sse2" && vectorUnitAvailable(VectorUnit::Sse2)) expected = VectorUnit::Sse2;
    EXPECT_EQ(vectorUnit(), expected) << "runs " << vectorSamplerName();
}

// x86-64 always has SSE2, and AVX2 exactly where the CPU says so.
TEST(RowSampler, TheMachineRunsTheUnitsItHas) {
#if defined(__x86_64__)
    EXPECT_TRUE(vectorUnitAvailable(VectorUnit::Sse2));
    // The builtin returns an int that is merely nonzero for yes, so it is turned into a bool
    // before the comparison.
    EXPECT_EQ(vectorUnitAvailable(VectorUnit::Avx2), bool(__builtin_cpu_supports("avx2")));
    EXPECT_FALSE(vectorUnitAvailable(VectorUnit::Neon));
    EXPECT_FALSE(setVectorUnit(VectorUnit::Neon));
#endif
    EXPECT_TRUE(vectorUnitAvailable(VectorUnit::None));
    EXPECT_STREQ(vectorUnitName(VectorUnit::Avx2), "AVX2");
    EXPECT_STREQ(vectorUnitName(VectorUnit::None), "plain C");
}

TEST(RowSampler, VectorPathGivesThePlainCBytes) {
    // 400 rows on each of four texture sizes, 1600 in all. The helper stops at the first
    // difference and describes it in failure; a machine without a vector unit compares nothing and
    // passes.
    std::string failure;
    EXPECT_TRUE(test::vectorMatchesPlainC(11, 400, failure)) << failure;
}

// Rows picked for what tends to go wrong in vector code: blocks that straddle an edge, rows
// that start or end outside, counts that leave a few pixels over, textures too small for a
// whole 2 x 2 block, steps that wrap the fixed-point sums, runs of opaque and of clear samples,
// every blend and source rule.
TEST(RowSampler, EveryVectorUnitGivesThePlainCBytesOnAwkwardRows) {
    struct Row {
        const char* what;
        int width, height;
        double x, y, dx, dy; // in texels: the first sample point and the step per pixel
        int count;
    };
    const double turn = 3.14159265358979 / 180;
    auto turned = [&](double degrees, double scale, double& dx, double& dy) {
        // Enlarging shortens the step through the texture: 45 degrees at scale 2.5 gives 0.7071 /
        // 2.5, about 0.283 texels per pixel on both axes.
        dx = std::cos(degrees * turn) / scale, dy = std::sin(degrees * turn) / scale;
    };
    // Some entries lean on how samplerTexels fills rows: 7 is opaque (7 % 7 == 0) and 11 is clear
    // (11 % 11 == 0), hence y 7.5 and 11.5. The row from clear to opaque moves from y 10.9 to 10.9
    // - 39 * 0.09 = 7.39. Changing that fill pattern would quietly empty these cases of their
    // point.
    std::vector<Row> rows = {
        {"upright, inside", 40, 30, 3.2, 4.7, 0.61, 0, 50},
        {"upright, across both ends", 40, 30, -3.3, 12.1, 0.83, 0, 61},
        {"mirrored", 40, 30, 38.9, 7.3, -0.77, 0, 57},
        {"along the top edge", 40, 30, -1.1, 0.2, 0.51, 0, 97},
        {"along the bottom edge", 40, 30, -1.1, 29.7, 0.51, 0, 97},
        {"down a column", 40, 30, 7.5, -2.6, 0, 0.37, 91},
        {"starting far outside", 40, 30, -60.3, -25.9, 1.13, 0.71, 120},
        {"wholly outside", 40, 30, 60.5, 40.5, 0.5, 0.5, 33},
        {"one pixel", 40, 30, 5.5, 5.5, 1, 0, 1},
        {"seven pixels", 40, 30, 5.5, 5.5, 1, 0, 7},
        {"nine pixels", 40, 30, 5.5, 5.5, 1, 0, 9},
        {"fifteen across an edge", 40, 30, 35.1, 2.2, 0.9, 0.1, 15},
        {"17 pixels", 40, 30, 0.3, 0.6, 0.33, 0.21, 17},
        {"1 x 1 texture", 1, 1, -1.2, -0.7, 0.19, 0.13, 23},
        {"1 x 4 texture", 1, 4, -0.9, -1.1, 0.07, 0.29, 29},
        {"4 x 1 texture", 4, 1, -1.4, -0.2, 0.31, 0.04, 29},
        {"2 x 2 texture", 2, 2, -0.8, -0.6, 0.11, 0.09, 41},
        {"3 x 3 texture", 3, 3, -1, 3.9, 0.13, -0.17, 45},
        {"tiny steps", 40, 30, 10.01, 10.02, 1.0 / 65536, 3.0 / 65536, 70},
        {"wrapping sums", 40, 30, 32767.2, 5.5, 1000.3, 0.25, 40},
        {"along an opaque texel row", 40, 30, 0.7, 7.5, 0.9, 0, 40},
        {"along a clear texel row", 40, 30, 0.7, 11.5, 0.9, 0, 40},
        {"from clear to opaque", 40, 30, 3.1, 10.9, 0.45, -0.09, 40},
        // 16 x 16 is opaque but for one texel in 13, whose alpha is 254.
        {"almost opaque", 16, 16, 0.2, 0.6, 0.37, 0.23, 50},
    };
    for (auto [degrees, scale] : {std::pair{30.0, 1.0}, std::pair{45.0, 2.5}, std::pair{91.0, 0.4},
                                  std::pair{170.0, 1.7}, std::pair{-63.0, 0.9}}) {
        // The zero steps are filled in by turned. At 30 degrees and scale 1 the row enters at the
        // left edge after about 3 pixels and leaves through the bottom after about 41 of its 113.
        Row r{"turned", 40, 30, -2.4, 9.6, 0, 0, 113};
        turned(degrees, scale, r.dx, r.dy);
        rows.push_back(r);
        r.x = 41.5, r.y = 31.5, r.dx = -r.dx, r.dy = -r.dy; // from the far corner back
        rows.push_back(r);
    }
    struct How {
        bool pad, colorize;
        uint8_t opacity;
        RowBlend blend;
    };
    const How hows[] = {{false, false, 255, RowBlend::Over}, {true, false, 255, RowBlend::Over},
                        {false, false, 100, RowBlend::Over}, {true, false, 7, RowBlend::Add},
                        {false, false, 255, RowBlend::Add},  {false, true, 255, RowBlend::Over},
                        {true, true, 200, RowBlend::Add},    {false, true, 90, RowBlend::Over}};
    std::mt19937 random(29);
    std::map<std::pair<int, int>, std::vector<uint32_t>> textures;
    for (const Row& r : rows) {
        // One texture per size, filled on first use and shared by later rows of that size. Map
        // references stay valid as other sizes are added, so the span may point into it.
        auto& texels = textures[{r.width, r.height}];
        if (texels.empty()) texels = test::samplerTexels(random, r.width, r.height);
        // Alpha 254 differs from 255 only in its lowest bit, so a shortcut for opaque runs must
        // compare the whole byte. Texels 5, 18, 31 and so on up to 252 get it, 20 of the 256.
        if (r.width == 16 && r.height == 16)
            for (size_t k = 0; k < texels.size(); ++k)
                texels[k] = (k % 13 == 5 ? 0xfe000000u : 0xff000000u) | (texels[k] & 0x00ffffffu);
        for (const How& how : hows) {
            test::SamplerCase c{r.width, r.height, {}, {}, how.blend, {}};
            // Positions and steps become 16.16 fixed point, rounded to nearest: 3.2 texels is
            // 209715, and the tiny step of 1.0 / 65536 is exactly 1. The start 32767.2 still fits
            // in an int32_t, but one step of 1000.3 takes the sum past its top.
            c.span = {texels.data(),
                      r.width,
                      r.height,
                      int32_t(std::lround(r.x * 65536)),
                      int32_t(std::lround(r.y * 65536)),
                      int32_t(std::lround(r.dx * 65536)),
                      int32_t(std::lround(r.dy * 65536)),
                      r.count};
            c.sampling = {how.pad, how.colorize, 0xff3a7fc4u, how.opacity};
            c.target.resize(size_t(r.count));
            for (uint32_t& p : c.target) {
                uint32_t a = random() & 0xff;
                // The product repeats alpha in all three colour bytes, and masking can only clear
                // bits, so no channel exceeds alpha and the pixel is validly premultiplied. With a
                // = 0x80 each channel is 0 or 0x80.
                p = a << 24 | (uint32_t(random()) & 0x00ffffffu & (a * 0x010101u));
            }
            auto plain = test::sampledWith(SamplerPath::PlainC, c);
            for (VectorUnit unit : test::vectorUnits())
                EXPECT_EQ(test::firstDifference(
                              c, plain, test::sampledWith(SamplerPath::Vector, c, unit), unit),
                          "")
                    << r.what;
        }
    }
}

// Many upright rows in one call (each texture row blended once for all the rows reading it) give
// the bytes of the plain C path drawing them one by one: rows running down and up the image,
// starting and ending past its edges, enlarged and shrunk, wider than a part, on tiny textures.
TEST(RowSampler, UprightRowsAtOnceGiveThePlainCBytes) {
    struct Rows {
        const char* what;
        int width, height;
        double x, y, dx, dy; // in texels: the first row's first sample, per pixel and per row
        int count, rows;
    };
    // The flipped entry starts below the image at y 31.2 and ends above it at 31.2 - 42 * 0.81 =
    // -2.82. A row step of 0 reads the same place five times, and one of 3.7 skips texel rows
    // between neighbours.
    const Rows table[] = {
        {"enlarged, inside", 40, 30, 3.2, 4.7, 0.59, 0.59, 50, 40},
        {"enlarged across every edge", 40, 30, -2.3, -1.9, 0.61, 0.53, 80, 70},
        {"shrunk", 40, 30, 0.4, 0.3, 2.3, 2.1, 17, 14},
        {"shrunk far", 256, 9, 0.2, 0.1, 9.7, 0.3, 26, 30},
        {"running up (flipped)", 40, 30, 1.1, 31.2, 0.77, -0.81, 57, 43},
        {"mirrored", 40, 30, 38.9, 7.3, -0.77, 0.41, 57, 33},
        {"one row again and again", 40, 30, 3.3, 8.6, 0.5, 0, 45, 5},
        {"rows far apart", 40, 30, 0.5, -4.5, 1.1, 3.7, 36, 12},
        {"wider than a part", 700, 6, -0.7, -0.4, 0.61, 0.37, 1150, 20},
        {"1 x 1 texture", 1, 1, -1.2, -0.7, 0.19, 0.13, 23, 17},
        {"1 x 4 texture", 1, 4, -0.9, -1.1, 0.07, 0.29, 29, 21},
        {"4 x 1 texture", 4, 1, -1.4, -0.2, 0.31, 0.04, 29, 9},
        {"2 x 2 texture", 2, 2, -0.8, -0.6, 0.11, 0.09, 41, 33},
        {"a few pixels", 40, 30, 5.5, 5.5, 1.3, 1.3, 3, 4},
        {"wrapping sums", 40, 30, 32767.2, 5.5, 1000.3, 0.25, 40, 3},
        {"wrapping rows", 40, 30, 3.5, 32767.5, 0.5, 700.25, 20, 5},
    };
    struct How {
        bool pad, colorize;
        uint8_t opacity;
        RowBlend blend;
    };
    const How hows[] = {{true, false, 255, RowBlend::Over}, {false, false, 255, RowBlend::Over},
                        {true, false, 120, RowBlend::Over}, {true, true, 255, RowBlend::Add},
                        {false, true, 70, RowBlend::Add},   {true, false, 255, RowBlend::Add},
                        {false, true, 255, RowBlend::Over}};
    // This test sets path and unit directly instead of through sampledWith, so it has to save them
    // itself.
    const SamplerPath pathBefore = samplerPath();
    const VectorUnit unitBefore = vectorUnit();
    std::mt19937 random(41);
    for (const Rows& t : table) {
        std::vector<uint32_t> texels = test::samplerTexels(random, t.width, t.height);
        // The zero is dy: each row stays level in the texture, and movement down the image comes
        // only from fyStep between rows.
        RowSpan span{texels.data(),
                     t.width,
                     t.height,
                     int32_t(std::lround(t.x * 65536)),
                     int32_t(std::lround(t.y * 65536)),
                     int32_t(std::lround(t.dx * 65536)),
                     0,
                     t.count};
        const int32_t fyStep = int32_t(std::lround(t.dy * 65536));
        std::vector<uint32_t> background(size_t(t.count) * t.rows);
        for (uint32_t& p : background) {
            uint32_t a = random() & 0xff;
            p = a << 24 | (uint32_t(random()) & 0x00ffffffu & (a * 0x010101u));
        }
        for (const How& how : hows) {
            const RowSampling sampling{how.pad, how.colorize, 0xff3a7fc4u, how.opacity};
            setSamplerPath(SamplerPath::PlainC);
            std::vector<uint32_t> plain = background;
            for (int r = 0; r < t.rows; ++r) {
                RowSpan row = span;
                // Unsigned arithmetic makes the overflow wrap instead of being undefined. In the
                // wrapping rows entry, row 1 is at 32767.5 + 700.25 = 33467.75 texels, which wraps
                // to -32068.25.
                row.fy = int32_t(uint32_t(span.fy) + uint32_t(fyStep) * uint32_t(r));
                sampleRowInto(row, sampling, how.blend, plain.data() + size_t(r) * t.count);
            }
            setSamplerPath(SamplerPath::Vector);
            for (VectorUnit unit : test::vectorUnits()) {
                setVectorUnit(unit);
                // A fresh background for each unit, because blending reads the target. This local
                // holds pixels; the number of rows is t.rows.
                std::vector<uint32_t> rows = background;
                sampleUprightRowsInto(span, fyStep, t.rows, sampling, how.blend, rows.data(),
                                      t.count);
                // Ends at the first differing pixel, or at the size when all agree. Rows are
                // packed without gaps, so with 50 pixels a row, index 130 is reported as pixel 30
                // of row 2.
                size_t i = 0;
                while (i < rows.size() && rows[i] == plain[i])
                    ++i;
                EXPECT_EQ(i, rows.size())
                    << t.what << " on " << vectorUnitName(unit) << ", pad " << how.pad
                    << ", colorize " << how.colorize << ", opacity " << int(how.opacity)
                    << ": pixel " << i % size_t(t.count) << " of row " << i / size_t(t.count);
            }
        }
    }
    // Reached even after a mismatch, because the loop uses EXPECT, which does not leave the test
    // as ASSERT would.
    setSamplerPath(pathBefore);
    setVectorUnit(unitBefore);
}

TEST(RowSampler, RandomUprightRowsAtOnceGiveThePlainCBytes) {
    std::string failure;
    // 60 blocks on each of four textures, each block up to 700 pixels wide and 24 rows high. The
    // helper restores path and unit itself.
    EXPECT_TRUE(test::uprightRowsMatchPlainC(13, 60, failure)) << failure;
}

// pixman blending the raw samples is the reference for our blend: the same bytes on every path.
TEST(RowSampler, BlendsAsPixmanDoes) {
    std::mt19937 random(5);
    const int w = 29, h = 17;
    std::vector<uint32_t> texels = test::samplerTexels(random, w, h);
    // The plain C entry carries the current unit only to fill the pair.
    std::vector<std::pair<SamplerPath, VectorUnit>> paths = {{SamplerPath::PlainC, vectorUnit()}};
    for (VectorUnit unit : test::vectorUnits())
        paths.push_back({SamplerPath::Vector, unit});
    for (auto [path, unit] : paths) {
        for (const test::SamplerCase& c : test::samplerCases(random, texels, w, h, 300)) {
            // The random count may be 0, which leaves no pixels to hand to pixman.
            if (c.span.count == 0) continue;
            test::SamplerCase raw = c;
            // Adding at full opacity onto zeros leaves the samples unchanged, so this pass yields
            // them before the case's own opacity and blend, with its edge rule and colorize
            // applied. Both sides then start from the same samples, and a mismatch points to the
            // blending.
            raw.sampling.opacity = 255;
            raw.blend = RowBlend::Add;
            std::fill(raw.target.begin(), raw.target.end(), 0u);
            std::vector<uint32_t> samples = test::sampledWith(path, raw, unit);

            std::vector<uint32_t> expected = c.target;
            // The images borrow the vectors' memory, with the stride in bytes, so pixman
            // composites straight into expected and the unrefs below leave the pixels alone.
            pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.span.count, 1,
                                                           samples.data(), c.span.count * 4);
            pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.span.count, 1,
                                                           expected.data(), c.span.count * 4);
            // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 100 becomes
            // 25700. Full opacity goes without a mask.
            pixman_color_t alpha{0, 0, 0, uint16_t(c.sampling.opacity * 257)};
            pixman_image_t* mask =
                c.sampling.opacity == 255 ? nullptr : pixman_image_create_solid_fill(&alpha);
            pixman_image_composite32(c.blend == RowBlend::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src,
                                     mask, dst, 0, 0, 0, 0, 0, 0, c.span.count, 1);
            if (mask) pixman_image_unref(mask);
            pixman_image_unref(src);
            pixman_image_unref(dst);

            // ASSERT may leave the test here: the images are already released and sampledWith has
            // restored the settings.
            ASSERT_EQ(test::sampledWith(path, c, unit), expected)
                << (path == SamplerPath::PlainC ? "plain C" : vectorUnitName(unit)) << ", opacity "
                << int(c.sampling.opacity) << ", colorize " << c.sampling.colorize << ", "
                << (c.blend == RowBlend::Add ? "add" : "over");
        }
    }
}

TEST(RowSampler, EmptyRowsAndImagesTouchNothing) {
    uint32_t texel = 0xff123456u, target[4] = {1, 2, 3, 4};
    RowSpan span;
    span.bits = &texel;
    span.width = span.height = 1;
    // First a row of no pixels over a valid image, then four pixels over an image of no width, so
    // each call has one empty dimension. The target is checked after both.
    span.count = 0;
    sampleRowInto(span, {}, RowBlend::Over, target);
    span.count = 4;
    span.width = 0;
    sampleRowInto(span, {}, RowBlend::Over, target);
    EXPECT_EQ(target[0], 1u);
    EXPECT_EQ(target[3], 4u);
}

} // namespace
} // namespace ck
