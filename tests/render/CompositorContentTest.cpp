#include "DrawTestSupport.h"
#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"

#include <gtest/gtest.h>

#include <numbers>

namespace ck {
namespace {

using AT = AffineTransform;

constexpr int kW = 160, kH = 120;
constexpr Color4B kClear{0, 0, 0, 255};

// A picture of `w` × `h` whose non-zero pixels fill only [x0, x1) × [y0, y1): read from a file
// (it has a path) when `fromFile`, else made at run time.
std::shared_ptr<Texture> margined(int w, int h, PixelBox content, bool fromFile) {
    auto pattern = test::patternTexture(w, h, 5);
    auto pixels = std::make_shared<std::vector<uint32_t>>(size_t(w) * h, 0u);
    for (int y = content.y0; y < content.y1; ++y)
        for (int x = content.x0; x < content.x1; ++x)
            (*pixels)[size_t(y) * w + x] = pattern->pixel(x, y);
    return std::make_shared<Texture>(w, h, pixels, fromFile ? "margined.png" : "");
}

using test::command;

AT turned(double x, double y, double degrees, double scale) {
    return AT::translation(x, y) * AT::rotation(degrees * std::numbers::pi / 180) *
           AT::scaling(scale, scale) * AT::translation(-20, -15);
}

struct Placing {
    const char* what;
    AT (*at)(double step);
    BlendMode blend = BlendMode::Normal;
    bool colorize = false;
};

// Only the picture's non-zero part is drawn and counted as changed: each frame of a moving
// sprite must still be byte for byte what the same sprite made at run time (never trimmed)
// draws, and what a whole redraw draws.
TEST(CompositorContent, TrimmedSpritesDrawTheBytesOfWholeOnesAndRedrawLess) {
    const Placing placings[] = {
        {"whole pixels", [](double s) { return AT::translation(30 + 3 * s, 20 + 2 * s); }},
        {"turned", [](double s) { return turned(80, 60, 10 + 7 * s, 1); }},
        {"turned and shrunk", [](double s) { return turned(80, 60, -25 + 5 * s, 0.6); }},
        {"scaled upright",
         [](double s) { return AT::translation(20 + 1.3 * s, 10) * AT::scaling(1.7, 1.4); }},
        {"shrunk upright",
         [](double s) { return AT::translation(40, 30 + 0.7 * s) * AT::scaling(0.55, 0.8); }},
        {"mirrored", [](double s) { return AT::translation(110 + s, 30) * AT::scaling(-1, 1); }},
        {"quarter turn",
         [](double s) {
             return AT::translation(90, 20 + 2 * s) * AT::rotation(std::numbers::pi / 2);
         }},
        {"added, scaled",
         [](double s) { return AT::translation(25 + s, 15) * AT::scaling(1.5, 1.5); },
         BlendMode::Additive},
        {"colorized, turned", [](double s) { return turned(70, 50, 40 + 3 * s, 1.2); },
         BlendMode::Additive, true},
    };
    // Margins on every side, and content reaching one edge or two (edge texels extend there).
    const PixelBox contents[] = {{6, 4, 31, 22}, {0, 5, 28, 30}, {9, 0, 40, 17}, {3, 3, 40, 30}};
    auto bg = test::patternTexture(kW, kH, 1);
    for (const Placing& p : placings) {
        for (const PixelBox& content : contents) {
            SCOPED_TRACE(testing::Message()
                         << p.what << ", content " << content.x0 << "," << content.y0 << " to "
                         << content.x1 << "," << content.y1);
            auto fromFile = margined(40, 30, content, true);
            auto madeNow = margined(40, 30, content, false);
            Framebuffer trimmed(kW, kH), whole(kW, kH);
            Compositor c, reference;
            long long trimmedArea = 0, wholeArea = 0;
            for (int step = 0; step < 4; ++step) {
                DrawList a = {command(bg, AT::identity()), command(fromFile, p.at(step))};
                DrawList b = {command(bg, AT::identity()), command(madeNow, p.at(step))};
                for (DrawList* list : {&a, &b}) {
                    (*list)[1].blend = p.blend;
                    (*list)[1].colorize = p.colorize;
                    (*list)[1].color = {90, 200, 255, 220};
                }
                for (const PixelBox& box : c.drawFrame(a, trimmed, kClear, 0))
                    trimmedArea += step > 0 ? box.area() : 0;
                for (const PixelBox& box : reference.drawFrame(b, whole, kClear, 0))
                    wholeArea += step > 0 ? box.area() : 0;
                ASSERT_TRUE(std::equal(whole.texture().pixels(),
                                       whole.texture().pixels() + size_t(kW) * kH,
                                       trimmed.texture().pixels()))
                    << "step " << step;
                Framebuffer fresh(kW, kH);
                fresh.clear(kClear);
                Compositor().draw(a, fresh);
                ASSERT_TRUE(std::equal(fresh.texture().pixels(),
                                       fresh.texture().pixels() + size_t(kW) * kH,
                                       trimmed.texture().pixels()))
                    << "step " << step << ": against a whole redraw";
            }
            EXPECT_LE(trimmedArea, wholeArea);
        }
    }
}

TEST(CompositorContent, AMarginedSpriteMovingRedrawsOnlyAroundItsContent) {
    // 40 × 30 with content 10 × 8 in the middle: moving one pixel redraws 11 × 8, not 41 × 30.
    auto sprite = margined(40, 30, {15, 11, 25, 19}, true);
    auto bg = test::patternTexture(kW, kH, 1);
    DrawList frame = {command(bg, AT::identity()), command(sprite, AT::translation(50, 40))};
    Framebuffer fb(kW, kH);
    Compositor c;
    c.drawFrame(frame, fb, kClear, 0);
    frame[1].transform = AT::translation(51, 40);
    const std::vector<PixelBox> boxes = c.drawFrame(frame, fb, kClear, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (PixelBox{65, 51, 76, 59}));
}

// A picture read from a file that is drawn into later is looked at again: what it now holds
// outside its old content is drawn.
TEST(CompositorContent, APictureDrawnIntoIsLookedAtAgain) {
    auto sprite = margined(40, 30, {15, 11, 25, 19}, true);
    auto bg = test::patternTexture(kW, kH, 1);
    const DrawList frame = {command(bg, AT::identity()), command(sprite, turned(60, 50, 20, 1.3))};
    Framebuffer fb(kW, kH);
    Compositor c;
    c.drawFrame(frame, fb, kClear, 0);
    sprite->pixels()[size_t(2) * 40 + 3] = test::premul(250, 30, 30, 255);
    sprite->markChanged();
    c.drawFrame(frame, fb, kClear, 0);
    // The same pixels made at run time, never trimmed.
    auto copy = std::make_shared<Texture>(
        40, 30, std::vector<uint32_t>(sprite->pixels(), sprite->pixels() + 1200));
    Framebuffer expected(kW, kH);
    expected.clear(kClear);
    Compositor().draw({command(bg, AT::identity()), command(copy, turned(60, 50, 20, 1.3))},
                      expected);
    EXPECT_TRUE(std::equal(expected.texture().pixels(),
                           expected.texture().pixels() + size_t(kW) * kH, fb.texture().pixels()));
}

TEST(CompositorContent, AnAllZeroPictureDrawsNothing) {
    auto empty = margined(20, 20, {}, true);
    auto bg = test::patternTexture(kW, kH, 1);
    DrawList frame = {command(bg, AT::identity())};
    Framebuffer fb(kW, kH);
    Compositor c;
    c.drawFrame(frame, fb, kClear, 0);
    frame.push_back(command(empty, turned(60, 60, 30, 2)));
    EXPECT_TRUE(c.drawFrame(frame, fb, kClear, 0).empty()) << "nothing it draws changes";
}

// A box the opaque background copy covers whole is not cleared first; one it covers in part
// still is, and both end as a whole redraw does.
TEST(CompositorContent, BoxesOverAnOpaqueCopyEndAsAWholeRedraw) {
    auto opaque = test::solidTexture(100, 70, {20, 120, 60, 255});
    auto sprite = test::patternTexture(12, 10, 3);
    auto frameSized = test::solidTexture(kW, kH, {200, 40, 40, 255});
    struct Case {
        const char* what;
        std::shared_ptr<Texture> background;
        AT at;
    };
    const Case cases[] = {{"covering the frame", frameSized, AT::identity()},
                          {"covering a corner", opaque, AT::identity()},
                          {"in the middle", opaque, AT::translation(30, 25)},
                          {"past the edge", opaque, AT::translation(90, 70)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto bg = k.background;
        Framebuffer fb(kW, kH);
        Compositor c;
        for (int step = 0; step < 12; ++step) {
            DrawList frame = {command(bg, k.at),
                              command(sprite, AT::translation(10 + 11 * step, 8 + 9 * step))};
            c.drawFrame(frame, fb, kClear, 0);
            Framebuffer fresh(kW, kH);
            fresh.clear(kClear);
            Compositor().draw(frame, fresh);
            ASSERT_TRUE(std::equal(fresh.texture().pixels(),
                                   fresh.texture().pixels() + size_t(kW) * kH,
                                   fb.texture().pixels()))
                << "step " << step;
        }
    }
}

} // namespace
} // namespace ck
