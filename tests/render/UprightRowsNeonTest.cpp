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

TEST(UprightRowsNeon, TakesEveryUprightBlockAndGivesThePlainCBytes) {
    std::mt19937 random(57);
    // Enlarged and shrunk, mirrored and flipped, across the edges, wider than a part, counts
    // that leave one to three pixels over, on textures down to one texel.
    for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 5}, std::pair{3, 1}, std::pair{2, 2},
                        std::pair{600, 9}}) {
        const std::vector<uint32_t> texels = test::samplerTexels(random, w, h);
        for (int b = 0; b < 120; ++b) {
            const test::UprightBlock block =
                test::randomUprightBlock(random, texels, w, h, b, 1100, 12);
            const RowSpan& span = block.span;
            const int32_t fyStep = block.fyStep;
            const int rows = block.rows;
            const RowSampling& how = block.how;
            const RowBlend blend = block.blend;
            const std::vector<uint32_t> plain = test::plainUprightRows(block);
            std::vector<uint32_t> drawn = block.target;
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
        const std::vector<uint32_t> before = test::premultipliedPixels(random, size_t(d.count) * 3);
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
