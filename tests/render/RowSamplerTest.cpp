#include "RowSamplerCases.h"

#include "engine/render/RowSampler.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>

namespace ck {
namespace {

// The suite runs twice under ctest, once with CK_SAMPLER=plain-c: that run must really be plain C.
TEST(RowSampler, TheEnvironmentChoosesThePathAtStart) {
    const char* v = std::getenv("CK_SAMPLER");
    bool plain = v && std::strcmp(v, "plain-c") == 0;
    EXPECT_EQ(samplerPath(), plain ? SamplerPath::PlainC : SamplerPath::Vector)
        << "vector path: " << vectorSamplerName();
}

TEST(RowSampler, VectorPathGivesThePlainCBytes) {
    std::string failure;
    EXPECT_TRUE(test::vectorMatchesPlainC(11, 400, failure)) << failure;
}

// pixman blending the raw samples is the reference for our blend: the same bytes on every path.
TEST(RowSampler, BlendsAsPixmanDoes) {
    std::mt19937 random(5);
    const int w = 29, h = 17;
    std::vector<uint32_t> texels = test::samplerTexels(random, w, h);
    for (SamplerPath path : {SamplerPath::PlainC, SamplerPath::Vector}) {
        for (const test::SamplerCase& c : test::samplerCases(random, texels, w, h, 300)) {
            if (c.span.count == 0) continue;
            test::SamplerCase raw = c;
            raw.sampling.opacity = 255;
            raw.blend = RowBlend::Add;
            std::fill(raw.target.begin(), raw.target.end(), 0u);
            std::vector<uint32_t> samples = test::sampledWith(path, raw);

            std::vector<uint32_t> expected = c.target;
            pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.span.count, 1,
                                                           samples.data(), c.span.count * 4);
            pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, c.span.count, 1,
                                                           expected.data(), c.span.count * 4);
            pixman_color_t alpha{0, 0, 0, uint16_t(c.sampling.opacity * 257)};
            pixman_image_t* mask =
                c.sampling.opacity == 255 ? nullptr : pixman_image_create_solid_fill(&alpha);
            pixman_image_composite32(c.blend == RowBlend::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src,
                                     mask, dst, 0, 0, 0, 0, 0, 0, c.span.count, 1);
            if (mask) pixman_image_unref(mask);
            pixman_image_unref(src);
            pixman_image_unref(dst);

            ASSERT_EQ(test::sampledWith(path, c), expected)
                << (path == SamplerPath::PlainC ? "plain C" : vectorSamplerName()) << ", opacity "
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
