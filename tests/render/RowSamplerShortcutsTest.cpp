#include "RowSamplerCases.h"

#include "engine/render/RowSampler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ck {
namespace {

// Opaque samples drawn over replace the target whatever it held, on every path and edge rule,
// colorized by an opaque colour too: the same bytes as drawing them over transparent black.
TEST(RowSamplerShortcuts, OpaqueSamplesDrawnOverReplaceAnyTarget) {
    std::mt19937 random(23);
    const int w = 30, h = 20;
    std::vector<uint32_t> texels = test::samplerTexels(random, w, h);
    for (uint32_t& p : texels)
        p |= 0xff000000u; // opaque, whatever the colour bytes
    const SamplerPath pathBefore = samplerPath();
    const VectorUnit unitBefore = vectorUnit();
    std::vector<std::pair<SamplerPath, VectorUnit>> paths{{SamplerPath::PlainC, VectorUnit::None}};
    for (VectorUnit unit : test::vectorUnits())
        paths.push_back({SamplerPath::Vector, unit});
    for (int k = 0; k < 300; ++k) {
        // Inside the image (and with pad anywhere), every sample reads four opaque texels.
        const bool pad = k % 2 == 1;
        RowSpan span{texels.data(), w, h, 0, 0, 0, 0, 1 + int(random() % 70)};
        span.fx = (12 << 16) + int32_t(random() % (6 << 16));
        span.fy = (5 << 16) + int32_t(random() % (9 << 16));
        span.dx = int32_t(random() % 0x5000) - 0x2800;
        span.dy = k % 3 == 0 ? 0 : int32_t(random() % 0x2000) - 0x1000;
        if (pad) span.fx -= 12 << 16;
        const RowSampling sampling{pad, k % 4 == 2, 0xff000000u | uint32_t(random()), 255};
        std::vector<uint32_t> onClear(size_t(span.count), 0), onAny(size_t(span.count));
        for (uint32_t& p : onAny)
            p = uint32_t(random());
        for (auto [path, unit] : paths) {
            setSamplerPath(path);
            setVectorUnit(unit);
            std::vector<uint32_t> clear = onClear, any = onAny;
            sampleRowInto(span, sampling, RowBlend::Over, clear.data());
            sampleRowInto(span, sampling, RowBlend::Over, any.data());
            for (uint32_t p : clear)
                ASSERT_EQ(p >> 24, 255u) << vectorUnitName(unit);
            ASSERT_EQ(any, clear) << vectorUnitName(unit) << " pad " << pad;
        }
    }
    setSamplerPath(pathBefore);
    setVectorUnit(unitBefore);
}

} // namespace
} // namespace ck
