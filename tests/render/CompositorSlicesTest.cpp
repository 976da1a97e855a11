// A frame drawn a few bands at a time, over several calls, is the frame drawn at once: the same
// pixels, the same boxes, and the next frame's damage worked out from it as from a whole one.
#include "DrawTestSupport.h"
#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numbers>

namespace ck {
namespace {

using AT = AffineTransform;

constexpr Color4B kClear{0, 0, 0, 255};

using test::command;

using test::pixelsOf;

TEST(CompositorSlices, AFrameDrawnABandAtATimeIsTheFrameDrawnAtOnce) {
    constexpr int w = 200, h = 150;
    // Scaled so the prescaled copies come into it too, turned, faded, added.
    auto bg = test::patternTexture(120, 90, 1);
    auto a = test::patternTexture(16, 12, 2), glow = test::solidTexture(6, 6, {255, 200, 100, 180});
    DrawList list = {command(bg, AT::scaling(200.0 / 120, 150.0 / 90)),
                     command(a, AT::translation(10.4, 10.2) * AT::scaling(1.7, 1.7)),
                     command(a, AT::translation(120, 60) * AT::rotation(std::numbers::pi / 7)),
                     command(glow, AT::translation(150, 30) * AT::scaling(3, 3))};
    list[3].blend = BlendMode::Additive;
    list[2].opacity = 150;

    Compositor whole, sliced;
    Framebuffer wholeFb(w, h), slicedFb(w, h);
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        const double veil = frame == 4 ? 0.4 : 0;
        if (frame == 2) list[1].transform = AT::translation(30.6, 12) * AT::scaling(1.7, 1.7);
        if (frame == 3) list.pop_back();
        const std::vector<PixelBox> wholeBoxes = whole.drawFrame(list, wholeFb, kClear, veil);

        DrawList passing = list; // gone before the bands are drawn
        const bool begun = sliced.beginFrame(passing, slicedFb, kClear, veil);
        passing.clear();
        EXPECT_EQ(begun, !wholeBoxes.empty());
        int calls = 0;
        // Every call's deadline has passed already: one band a call.
        while (!sliced.drawBands(std::chrono::steady_clock::time_point::min()))
            ++calls;
        EXPECT_FALSE(sliced.drawingFrame());
        if (begun) {
            EXPECT_EQ(calls + 1, Compositor::kSliceBands) << "one band a call";
            EXPECT_EQ(sliced.frameDamage().size(), wholeBoxes.size());
        }
        EXPECT_EQ(pixelsOf(slicedFb), pixelsOf(wholeFb));
    }
}

TEST(CompositorSlices, AnotherDrawFinishesTheFrameBegunFirst) {
    constexpr int w = 64, h = 64;
    auto sprite = test::patternTexture(20, 20, 5);
    const DrawList list = {command(sprite, AT::translation(3.3, 4.8) * AT::scaling(2.2, 2.2))};
    Compositor reference, sliced;
    Framebuffer refFb(w, h), fb(w, h);
    reference.drawFrame(list, refFb, kClear, 0);
    ASSERT_TRUE(sliced.beginFrame(list, fb, kClear, 0));
    sliced.drawBands(std::chrono::steady_clock::time_point::min());
    ASSERT_TRUE(sliced.drawingFrame());
    Framebuffer other(10, 10);
    sliced.draw(list, other); // a render texture drawn meanwhile
    EXPECT_FALSE(sliced.drawingFrame());
    EXPECT_EQ(pixelsOf(fb), pixelsOf(refFb));
    EXPECT_TRUE(sliced.drawFrame(list, fb, kClear, 0).empty()) << "the frame was remembered whole";
}

} // namespace
} // namespace ck
