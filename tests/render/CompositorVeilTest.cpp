/*
 * Fills a white 7 by 5 frame with a veil of each listed opacity and reads every pixel back,
 * expecting one opaque grey throughout.
 */
#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ck {
namespace {

struct VeilCase {
    const char* name;
    double opacity;
    int grey; // every channel of the white frame afterwards
};
void PrintTo(const VeilCase& c, std::ostream* os) {
    *os << c.name;
}

class Veil : public testing::TestWithParam<VeilCase> {};

TEST_P(Veil, DarkensTheWholeFrameByItsOpacity) {
    const VeilCase c = GetParam();
    Compositor compositor;
    Framebuffer fb(7, 5);
    fb.clear({255, 255, 255, 255});
    compositor.fillVeil(fb, c.opacity);
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            Color4B px = fb.texture().colorAt(x, y);
            // One level of slack leaves the rounding open: at opacity 0.5, 255 * 0.5 is 127.5, so
            // 127 passes as well as 128.
            ASSERT_NEAR(px.r, c.grey, 1) << x << "," << y;
            ASSERT_EQ(px.r, px.g);
            ASSERT_EQ(px.g, px.b);
            ASSERT_EQ(px.a, 255) << "the frame stays opaque";
        }
}

// Opacities outside 0 to 1 act like the nearer end, and NaN must leave the frame white, like 0.
INSTANTIATE_TEST_SUITE_P(
    Compositor, Veil,
    testing::Values(VeilCase{"none", 0, 255}, VeilCase{"below_zero", -0.5, 255},
                    VeilCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), 255},
                    VeilCase{"half", 0.5, 128}, VeilCase{"full", 1, 0},
                    VeilCase{"past_full", 3, 0}),
    [](const testing::TestParamInfo<VeilCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ck
