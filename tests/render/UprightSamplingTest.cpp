// Upright scaled sprites that no pre-scaled copy serves are sampled by our row sampler where it
// is faster than pixman's bilinear path: the frame must keep pixman's bytes exactly.
#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"
#include "engine/render/RowSampler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace ck {
namespace {

using AT = AffineTransform;

struct UprightCase {
    const char* what;
    int textureW, textureH;
    double sx, sy, tx, ty; // texture pixels to frame pixels
    uint8_t opacity;
    bool tinted;
};

// A frame over a busy background: the same compositor state every draw, and no copy made.
std::vector<uint32_t> drawnOnce(const DrawList& list, int w, int h, int threads) {
    auto background = test::patternTexture(w, h, 77);
    Framebuffer fb(w, h);
    std::copy_n(background->pixels(), size_t(w) * h, fb.texture().pixels());
    Compositor(threads).draw(list, fb);
    const uint32_t* p = fb.texture().pixels();
    return {p, p + size_t(w) * h};
}

// Where two frames first differ, or empty.
std::string firstDifference(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got,
                            int w) {
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return "pixel " + std::to_string(i % size_t(w)) + "," + std::to_string(i / size_t(w)) +
                   ": pixman " + std::to_string(want[i]) + ", sampler " + std::to_string(got[i]);
    return {};
}

TEST(UprightSampling, MovingScaledSpritesKeepPixmansBytes) {
    const UprightCase cases[] = {
        {"full-HD background", 113, 64, 1920.0 / 1136, 1080.0 / 640, 0, 0, 255, false},
        {"enlarged, fractional place", 40, 30, 1.69, 1.69, 10.37, 7.81, 255, false},
        {"shrunk", 90, 70, 0.43, 0.61, 20.2, 3.9, 255, false},
        {"shrunk far", 300, 40, 0.09, 0.8, 5.5, 40.25, 255, false},
        {"mirrored", 40, 30, -1.7, 1.3, 120.6, 12.2, 255, false},
        {"upside down", 40, 30, 1.25, -1.9, 30.1, 100.7, 255, false},
        {"past the left and top", 40, 30, 2.3, 2.1, -25.4, -19.8, 255, false},
        {"past the right and bottom", 40, 30, 2.7, 1.8, 150.3, 100.1, 255, false},
        {"faded", 40, 30, 1.5, 1.5, 12.6, 8.4, 97, false},
        {"tinted", 40, 30, 1.31, 0.77, 3.3, 44.4, 255, true},
        {"one texel wide", 1, 20, 17.3, 2.2, 60.5, 3.3, 200, false},
        {"one texel high", 25, 1, 3.1, 9.7, 2.2, 70.8, 255, false},
        {"2 x 2", 2, 2, 31.7, 23.1, 11.1, 5.9, 255, false},
        {"enlarged a lot", 5, 4, 37.9, 29.3, -3.3, -1.1, 255, false},
        {"nearly unscaled", 40, 30, 1.0001, 1.003, 40.5, 20.5, 255, false},
    };
    const int w = 181, h = 123;
    std::vector<VectorUnit> units;
    for (VectorUnit unit : {VectorUnit::Avx2, VectorUnit::Sse2, VectorUnit::Neon})
        if (vectorUnitAvailable(unit)) units.push_back(unit);
    const SamplerPath pathBefore = samplerPath();
    const VectorUnit unitBefore = vectorUnit();
    for (const UprightCase& c : cases) {
        DrawCommand cmd;
        cmd.texture = test::patternTexture(c.textureW, c.textureH, 5);
        cmd.transform = AT{c.sx, 0, 0, c.sy, c.tx, c.ty};
        cmd.opacity = c.opacity;
        if (c.tinted) cmd.tint = {200, 90, 255};
        DrawList list{cmd};
        // Plain C leaves upright scaling to pixman: today's bytes.
        setSamplerPath(SamplerPath::PlainC);
        ASSERT_FALSE(samplerTakesUprightRows());
        const auto pixmans = drawnOnce(list, w, h, 1);
        setSamplerPath(SamplerPath::Vector);
        for (VectorUnit unit : units) {
            setVectorUnit(unit);
            for (int threads : {1, 3})
                EXPECT_EQ(firstDifference(pixmans, drawnOnce(list, w, h, threads), w), "")
                    << c.what << " on " << vectorUnitName(unit) << ", " << threads << " threads";
        }
    }
    setSamplerPath(pathBefore);
    setVectorUnit(unitBefore);
}

// AVX2, where the machine has it, takes the upright rows; the others leave them to pixman (but
// in the browser, where pixman has no vector code, SSE2 takes them too).
TEST(UprightSampling, TheUnitsFasterThanPixmanTakeUprightRows) {
    const SamplerPath pathBefore = samplerPath();
    const VectorUnit unitBefore = vectorUnit();
    setSamplerPath(SamplerPath::Vector);
    for (VectorUnit unit : {VectorUnit::Avx2, VectorUnit::Sse2, VectorUnit::Neon}) {
        if (!setVectorUnit(unit)) continue;
#if defined(__EMSCRIPTEN__)
        const bool takes = unit == VectorUnit::Avx2 || unit == VectorUnit::Sse2;
#else
        const bool takes = unit == VectorUnit::Avx2;
#endif
        EXPECT_EQ(samplerTakesUprightRows(), takes) << vectorUnitName(unit);
    }
    setSamplerPath(SamplerPath::PlainC);
    EXPECT_FALSE(samplerTakesUprightRows());
    setSamplerPath(pathBefore);
    setVectorUnit(unitBefore);
}

} // namespace
} // namespace ck
