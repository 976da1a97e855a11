// The NEON many-rows sampler called itself, not through sampleUprightRowsInto (which would draw
// row by row, with the same bytes, if the NEON code declined): it must take every upright block
// whose x sums run one way and give the plain C bytes, and leave the others alone. Only ARM64
// builds have it (./dev test --arch arm64 runs them under qemu).
#include "RowSamplerCases.h"

#include "engine/render/RowSampler.h"
#include "engine/render/UprightRowsNeon.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ck {
namespace {

#if defined(CK_UPRIGHT_NEON)

// Premultiplied pixels of any alpha.
std::vector<uint32_t> background(std::mt19937& random, size_t n) {
    std::vector<uint32_t> px(n);
    for (uint32_t& p : px) {
        uint32_t a = random() & 0xff;
        p = a << 24 | (uint32_t(random()) & 0x00ffffffu & (a * 0x010101u));
    }
    return px;
}

// The block drawn by plain C one row at a time.
std::vector<uint32_t> plainRows(const RowSpan& span, int32_t fyStep, int rows,
                                const RowSampling& how, RowBlend blend,
                                std::vector<uint32_t> target) {
    const SamplerPath before = samplerPath();
    setSamplerPath(SamplerPath::PlainC);
    for (int r = 0; r < rows; ++r) {
        RowSpan row = span;
        row.fy = int32_t(uint32_t(span.fy) + uint32_t(fyStep) * uint32_t(r));
        sampleRowInto(row, how, blend, target.data() + size_t(r) * span.count);
    }
    setSamplerPath(before);
    return target;
}

TEST(UprightRowsNeon, TakesEveryUprightBlockAndGivesThePlainCBytes) {
    std::mt19937 random(57);
    // Enlarged and shrunk, mirrored and flipped, across the edges, wider than a part, counts
    // that leave one to three pixels over, on textures down to one texel.
    for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 5}, std::pair{3, 1}, std::pair{2, 2},
                        std::pair{600, 9}}) {
        const std::vector<uint32_t> texels = test::samplerTexels(random, w, h);
        std::uniform_int_distribution<int32_t> start(-8 << 16, (w + 8) << 16);
        std::uniform_int_distribution<int32_t> startY(-8 << 16, (h + 8) << 16);
        std::uniform_int_distribution<int32_t> step(-0x30000, 0x30000);
        for (int b = 0; b < 120; ++b) {
            const RowSpan span{
                texels.data(),           w, h, start(random), startY(random), step(random), 0,
                int(1 + random() % 1100)};
            const int32_t fyStep = step(random);
            const int rows = int(1 + random() % 12);
            RowSampling how;
            how.pad = b % 2 == 0;
            how.colorize = b % 3 == 1;
            how.color = uint32_t(random()) | 0xff000000u;
            how.opacity = b % 4 == 3 ? uint8_t(random()) : 255;
            const RowBlend blend = b % 5 == 2 ? RowBlend::Add : RowBlend::Over;
            const std::vector<uint32_t> before =
                background(random, size_t(span.count) * size_t(rows));
            const std::vector<uint32_t> plain = plainRows(span, fyStep, rows, how, blend, before);
            std::vector<uint32_t> drawn = before;
            ASSERT_TRUE(detail::sampleUprightRowsNeon(span, fyStep, rows, how, blend, drawn.data(),
                                                      span.count));
            size_t i = 0;
            while (i < drawn.size() && drawn[i] == plain[i])
                ++i;
            ASSERT_EQ(i, drawn.size())
                << w << " x " << h << ", " << rows << " rows of " << span.count << " from ("
                << span.fx << ", " << span.fy << ") step (" << span.dx << ", " << fyStep
                << "), pad " << how.pad << ", colorize " << how.colorize << ", opacity "
                << int(how.opacity) << ": pixel " << i % size_t(span.count) << " of row "
                << i / size_t(span.count);
        }
    }
}

// A turned row, x sums that wrap and an empty block are declined with the target untouched; the
// caller then draws them row by row.
TEST(UprightRowsNeon, LeavesOtherRowsToTheCaller) {
    std::mt19937 random(3);
    const std::vector<uint32_t> texels = test::samplerTexels(random, 40, 30);
    struct Declined {
        const char* what;
        int32_t fx, dx, dy;
        int count, rows;
    };
    const Declined table[] = {
        {"turned", 0x30000, 0x10000, 0x800, 20, 3},
        {"wrapping x sums", 0x7fff0000, 0x1000000, 0, 40, 3},
        {"no rows", 0x30000, 0x10000, 0, 20, 0},
    };
    for (const Declined& d : table) {
        const RowSpan span{texels.data(), 40, 30, d.fx, 0x50000, d.dx, d.dy, d.count};
        const std::vector<uint32_t> before = background(random, size_t(d.count) * 3);
        std::vector<uint32_t> target = before;
        EXPECT_FALSE(detail::sampleUprightRowsNeon(span, 0x10000, d.rows, RowSampling{},
                                                   RowBlend::Over, target.data(), d.count))
            << d.what;
        EXPECT_EQ(target, before) << d.what;
    }
}

#endif

} // namespace
} // namespace ck
