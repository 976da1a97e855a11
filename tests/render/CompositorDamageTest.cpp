/*
 * Draws runs of slightly changed frames through drawFrame and checks both the pixels left in the
 * framebuffer and the boxes reported as redrawn. Pixels are compared with wholeRedraw, which draws
 * the same list from nothing. The compositor under test remembers its last frame and target, so
 * the order of drawFrame calls matters: the first one draws everything and sets up what the next
 * is compared with. Later tests also turn on the compositor's own damage check, which counts
 * frames that differ from a whole redraw.
 */
#include "DrawTestSupport.h"
#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace ck {
namespace {

using AT = AffineTransform;

constexpr int kW = 120, kH = 90;
constexpr Color4B kClear{0, 0, 0, 255};

using test::command;

// The rightmost factor acts first: texture point (8, 6) goes to the origin, is scaled and turned
// there, and ends at (x, y). That is the centre of a 16 × 12 texture; the 9 × 9 and 6 × 6 ones
// swing about a point off their centre.
AT turned(double x, double y, double degrees, double scale) {
    return AT::translation(x, y) * AT::rotation(degrees * std::numbers::pi / 180) *
           AT::scaling(scale, scale) * AT::translation(-8, -6);
}

// The frame a full redraw gives: clear, every command, the veil.
std::vector<uint32_t> wholeRedraw(const DrawList& list, double veil, int w = kW, int h = kH) {
    // A new framebuffer and compositor, so nothing remembered from an earlier frame can reach the
    // reference. The veil comes last because it lies over everything drawn.
    Framebuffer fb(w, h);
    fb.clear(kClear);
    Compositor c;
    c.draw(list, fb);
    c.fillVeil(fb, veil);
    return {fb.texture().pixels(), fb.texture().pixels() + size_t(w) * h};
}

// One edit of the running frame: change alters the list or the veil in place, and changesPixels
// says whether drawFrame must then report any box at all.
struct Step {
    const char* what;
    std::function<void(DrawList&, double& veil)> change;
    bool changesPixels;
};

// One frame after another, each a small change of the one before, as a game makes them.
TEST(CompositorDamage, EveryFrameIsTheWholeRedrawAndOnlyChangesAreRedrawn) {
    auto bg = test::patternTexture(kW, kH, 1);
    auto a = test::patternTexture(16, 12, 2), b = test::patternTexture(9, 9, 3);
    auto glow = test::solidTexture(6, 6, {255, 200, 100, 180});
    // The steps address these by index: 0 is the background, 1 and 2 show a, 3 and 4 show b, 5 is
    // the glow.
    DrawList list = {command(bg, AT::identity()),         command(a, AT::translation(10, 10)),
                     command(a, turned(60, 40, 30, 1.2)), command(b, AT::translation(90, 60)),
                     command(b, turned(30, 70, 0, 2.5)),  command(glow, turned(100, 20, 45, 1))};
    list[5].colorize = true;
    list[5].color = {40, 160, 255, 200};
    list[5].blend = BlendMode::Additive;
    double veil = 0;
    // The steps build on one another, so their order and indices matter. Once l[2] is erased,
    // everything behind it moves down one: the swap then exchanges the additive sprite, just put
    // at (85, 55), with the faded one at (90, 60). Both are 16 × 12 and overlap there.
    const Step steps[] = {
        {"nothing", [](DrawList&, double&) {}, false},
        {"a sprite moves", [](DrawList& l, double&) { l[1].transform = AT::translation(13, 11); },
         true},
        {"a turned sprite turns",
         [](DrawList& l, double&) { l[2].transform = turned(60, 40, 33, 1.2); }, true},
        {"opacity", [](DrawList& l, double&) { l[3].opacity = 120; }, true},
        {"tint",
         [](DrawList& l, double&) {
             l[4].tint = {255, 90, 20};
         },
         true},
        {"colour of a particle",
         [](DrawList& l, double&) {
             l[5].color = {255, 60, 60, 255};
         },
         true},
        {"blend", [](DrawList& l, double&) { l[1].blend = BlendMode::Additive; }, true},
        {"another image", [&](DrawList& l, double&) { l[3].texture = a; }, true},
        {"one appears on top",
         [&](DrawList& l, double&) { l.push_back(command(b, AT::translation(40, 5))); }, true},
        {"one below goes", [](DrawList& l, double&) { l.erase(l.begin() + 2); }, true},
        {"two swap their order",
         [](DrawList& l, double&) {
             l[1].transform = AT::translation(85, 55);
             std::swap(l[1], l[2]);
         },
         true},
        {"the veil comes", [](DrawList&, double& v) { v = 0.4; }, true},
        {"nothing under the veil", [](DrawList&, double&) {}, false},
        {"a move under the veil",
         [](DrawList& l, double&) { l[1].transform = AT::translation(70, 30); }, true},
        {"the veil goes", [](DrawList&, double& v) { v = 0; }, true},
        {"its texture is drawn into",
         [&](DrawList&, double&) {
             // Writes into b while the commands showing it stay equal field by field, so the
             // change can be noticed only through the texture itself.
             Framebuffer into(b);
             Compositor().draw({command(glow, AT::translation(1, 1))}, into);
         },
         true},
        {"everything goes", [](DrawList& l, double&) { l.clear(); }, true},
        {"nothing, again", [](DrawList&, double&) {}, false},
    };
    for (int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        Framebuffer fb(kW, kH);
        Compositor c(threads);
        // Each pass edits its own copy of the list, but the copies share their textures: the
        // second pass starts with b already drawn into by the first.
        DrawList frame = list;
        double v = veil;
        ASSERT_EQ(c.drawFrame(frame, fb, kClear, v).size(), 1u) << "the first frame is all new";
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change(frame, v);
            uint64_t revision = fb.texture().revision();
            std::vector<PixelBox> boxes = c.drawFrame(frame, fb, kClear, v);
            EXPECT_EQ(!boxes.empty(), step.changesPixels);
            if (boxes.empty()) {
                EXPECT_EQ(fb.texture().revision(), revision) << "untouched";
            }
            // Compared after steps without boxes too: reporting nothing is right only if the old
            // pixels already equal a full redraw.
            auto expected = wholeRedraw(frame, v);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), fb.texture().pixels()));
        }
    }
}

TEST(CompositorDamage, SmallMovesRedrawSmallBoxesEachOnItsOwn) {
    const int w = 400, h = 300;
    auto bg = test::patternTexture(w, h, 1);
    auto flake = test::solidTexture(3, 3, {255, 255, 255, 200});
    DrawList frame = {command(bg, AT::identity())};
    for (int i = 0; i < 4; ++i)
        frame.push_back(command(flake, AT::translation(10 + 120 * i, 5 + 90 * i)));
    Framebuffer fb(w, h);
    Compositor c;
    c.drawFrame(frame, fb, kClear, 0);
    // One pixel down. The first flake covered [10, 13) × [5, 8) and now covers [10, 13) × [6, 9),
    // so its box is 3 wide and 4 high.
    for (int i = 0; i < 4; ++i)
        frame[size_t(i) + 1].transform = AT::translation(10 + 120 * i, 6 + 90 * i);
    std::vector<PixelBox> boxes = c.drawFrame(frame, fb, kClear, 0);
    ASSERT_EQ(boxes.size(), 4u) << "far apart: not one bounding box";
    for (const PixelBox& box : boxes)
        EXPECT_EQ(box.area(), 3 * 4) << "where the flake was and is";
    auto expected = wholeRedraw(frame, 0, w, h);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fb.texture().pixels()));
}

// Whether any of `boxes` reaches into `box`.
bool touches(const std::vector<PixelBox>& boxes, const PixelBox& box) {
    for (const PixelBox& b : boxes)
        if (!b.intersected(box).empty()) return true;
    return false;
}

// Particles born or gone shift every command drawn after them: a still sprite there is not
// redrawn for that.
TEST(CompositorDamage, ParticlesBornOrGoneLeaveTheStillSpritesAfterThemAlone) {
    const int w = 400, h = 300;
    auto bg = test::patternTexture(w, h, 1);
    auto flake = test::solidTexture(3, 3, {255, 255, 255, 200});
    auto title = test::patternTexture(60, 40, 2);
    const PixelBox titleBox{300, 200, 360, 240};
    struct Case {
        const char* what;
        std::function<void(DrawList&)> change;
    };
    // The title starts at index 5, behind the background and four flakes, and the edits move it to
    // 6, 4, 7 and 1. Its command stays the same, so comparing the lists index by index would
    // redraw it.
    const Case cases[] = {
        {"one born",
         [&](DrawList& l) { l.insert(l.begin() + 3, command(flake, AT::translation(50, 9))); }},
        {"one gone", [](DrawList& l) { l.erase(l.begin() + 2); }},
        {"two born and the rest fall",
         [&](DrawList& l) {
             // Moved before the insertion, while the flakes still sit at indices 1 to 4.
             for (size_t i = 1; i < 5; ++i)
                 l[i].transform = AT::translation(10 + 30 * double(i), 12);
             l.insert(l.begin() + 1, 2, command(flake, AT::translation(200, 100)));
         }},
        {"all gone", [](DrawList& l) { l.erase(l.begin() + 1, l.begin() + 5); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrawList frame = {command(bg, AT::identity())};
        for (int i = 0; i < 4; ++i)
            frame.push_back(command(flake, AT::translation(10 + 30 * i, 10)));
        frame.push_back(command(title, AT::translation(titleBox.x0, titleBox.y0)));
        Framebuffer fb(w, h);
        Compositor c;
        c.setDamageCheck(true);
        c.drawFrame(frame, fb, kClear, 0);
        k.change(frame);
        std::vector<PixelBox> boxes = c.drawFrame(frame, fb, kClear, 0);
        EXPECT_FALSE(boxes.empty());
        EXPECT_FALSE(touches(boxes, titleBox));
        EXPECT_EQ(c.damageCheckFailures(), 0u);
    }
}

TEST(CompositorDamage, AnotherTargetOrOneChangedElsewhereIsDrawnWhole) {
    auto bg = test::patternTexture(kW, kH, 1);
    DrawList frame = {command(bg, AT::identity())};
    Compositor c;
    Framebuffer fb(kW, kH);
    c.drawFrame(frame, fb, kClear, 0);
    EXPECT_TRUE(c.drawFrame(frame, fb, kClear, 0).empty());
    fb.clear({10, 20, 30, 255}); // someone else drew into it
    EXPECT_EQ(c.drawFrame(frame, fb, kClear, 0).size(), 1u);
    // The same size and list, but what is remembered about fb says nothing of the pixels in this
    // target.
    Framebuffer other(kW, kH);
    EXPECT_EQ(c.drawFrame(frame, other, kClear, 0).size(), 1u);
    c.forgetFrame();
    EXPECT_EQ(c.drawFrame(frame, other, kClear, 0).size(), 1u);
    auto expected = wholeRedraw(frame, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), other.texture().pixels()));
}

TEST(CompositorDamage, TheCheckCountsFramesThatDifferFromAWholeRedraw) {
    auto bg = test::patternTexture(kW, kH, 1);
    auto a = test::patternTexture(16, 12, 2);
    DrawList frame = {command(bg, AT::identity()), command(a, AT::translation(10, 10))};
    Compositor c;
    c.setDamageCheck(true);
    Framebuffer fb(kW, kH);
    c.drawFrame(frame, fb, kClear, 0);
    frame[1].transform = AT::translation(20, 10);
    c.drawFrame(frame, fb, kClear, 0);
    EXPECT_EQ(c.damageCheckFailures(), 0u);

    // Pixels changed behind the tracker's back (not through a framebuffer): the check sees it.
    a->pixels()[0] ^= 0x00ffffffu;
    test::LogCapture log;
    // Moving from 20 to 21 touches [20, 37) × [10, 22), which holds the changed texel's old and
    // new place. The copy pushed next is new, so it is drawn with the changed texel from the
    // start.
    frame[1].transform = AT::translation(21, 10); // redraws around the sprite, not all of it
    frame.push_back(command(a, AT::translation(80, 60)));
    c.drawFrame(frame, fb, kClear, 0);
    EXPECT_EQ(c.damageCheckFailures(), 0u) << "the changed texel lies in the redrawn boxes";
    // Texel (5, 5) shows at (85, 65) in the still copy. Moving the other copy redraws around [21,
    // 38) × [10, 22), so that pixel keeps its old colour while a whole redraw has the new one.
    a->pixels()[5 * 16 + 5] ^= 0x00ffffffu;
    frame[1].transform = AT::translation(22, 10);
    c.drawFrame(frame, fb, kClear, 0);
    EXPECT_EQ(c.damageCheckFailures(), 1u) << "the copy at 80,60 was not redrawn";
    EXPECT_EQ(log.count("RENDER", {"damage check", "differ"}), 1u);
}

} // namespace
} // namespace ck
