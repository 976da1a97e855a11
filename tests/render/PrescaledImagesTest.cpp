// Upright scaled sprites kept scaled for the copy path: the same pixels as resampling them,
// made only for sprites that stay put, bounded in memory, gone when no longer drawn.
#include "DrawTestSupport.h"
#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"
#include "engine/render/PrescaledImages.h"

#include <gtest/gtest.h>
#include <pixman.h>

namespace ck {
namespace {

using AT = AffineTransform;

constexpr Color4B kBackdrop{30, 60, 90, 255};

using test::command;

using test::pixelsOf;

// Draws the list `draws` times with one compositor; the pixels of the last draw.
std::vector<uint32_t> drawnTimes(const DrawList& list, int draws, int w, int h,
                                 size_t* prescaled = nullptr) {
    Compositor compositor;
    Framebuffer fb(w, h);
    for (int i = 0; i < draws; ++i) {
        fb.clear(kBackdrop);
        compositor.draw(list, fb);
    }
    if (prescaled) *prescaled = compositor.prescaledBytes();
    return pixelsOf(fb);
}

struct Placement {
    const char* name;
    AT transform;
    uint8_t opacity = 255;
    Color3B tint = Color3B::white();
};

class Prescaled : public testing::TestWithParam<Placement> {};

// The first draw resamples (nothing is kept yet); the third takes the copy path.
TEST_P(Prescaled, DrawsTheSamePixelsAsResampling) {
    const Placement& p = GetParam();
    auto sprite = test::patternTexture(37, 23, 4);
    DrawCommand cmd = command(sprite, p.transform);
    cmd.opacity = p.opacity;
    cmd.tint = p.tint;
    const DrawList list = {command(test::patternTexture(16, 16, 9), AT::translation(3, 3)), cmd};
    size_t kept = 0;
    auto resampled = drawnTimes(list, 1, 160, 100);
    auto copied = drawnTimes(list, 3, 160, 100, &kept);
    EXPECT_GT(kept, 0u) << "the copy path was not taken";
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < copied.size(); ++i)
        if (copied[i] != resampled[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at " << first % 160 << "," << first / 160;
}

INSTANTIATE_TEST_SUITE_P(
    Compositor, Prescaled,
    testing::Values(
        Placement{"fullHdScale", AT::translation(10.3, 7.6) * AT::scaling(1.6901, 1.6875)},
        Placement{"enlarged", AT::translation(40, 20) * AT::scaling(2.5, 2.5)},
        Placement{"shrunk", AT::translation(5.5, 60.25) * AT::scaling(0.62, 0.8)},
        Placement{"stretched", AT::translation(80.7, 3) * AT::scaling(1.2, 3.1)},
        Placement{"mirrored", AT::translation(120, 10.5) * AT::scaling(-1.7, 1.7)},
        Placement{"faded", AT::translation(30.2, 30.9) * AT::scaling(1.69, 1.69), 140},
        Placement{"tinted", AT::translation(30, 30) * AT::scaling(1.4, 1.4), 255, {200, 90, 30}},
        Placement{"partlyOffTheEdge", AT::translation(-20.4, 70.2) * AT::scaling(1.9, 1.9)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Prescaled, OnlyASpriteThatStaysPutIsKept) {
    auto sprite = test::patternTexture(20, 20, 2);
    Compositor compositor;
    Framebuffer fb(100, 100);
    for (int frame = 0; frame < 5; ++frame) {
        // Moving by a fraction of a pixel a frame: every placement is new.
        compositor.draw(
            {command(sprite, AT::translation(10 + 0.3 * frame, 10) * AT::scaling(1.5, 1.5))}, fb);
        EXPECT_EQ(compositor.prescaledBytes(), 0u) << frame;
    }
    compositor.draw({command(sprite, AT::translation(11.2, 10) * AT::scaling(1.5, 1.5))}, fb);
    EXPECT_EQ(compositor.prescaledBytes(), 30u * 30 * 4) << "still twice in a row";
}

// What pixman's bilinear filter gives over a `w` x `h` box placed at the origin.
pixman_transform_t boxToTexture(double scale, double offset) {
    return {{{pixman_double_to_fixed(1 / scale), 0, pixman_double_to_fixed(offset)},
             {0, pixman_double_to_fixed(1 / scale), pixman_double_to_fixed(offset)},
             {0, 0, pixman_fixed_1}}};
}

TEST(PrescaledImages, KeepsWithinItsBoundAndDropsWhatIsNoLongerDrawn) {
    PrescaledImages images;
    // Each copy is a quarter of the bound and more than one draw may make.
    const int w = 2048, h = int(PrescaledImages::kBytes / 4 / (size_t(w) * 4));
    ASSERT_EQ(size_t(w) * h * 4 * 4, PrescaledImages::kBytes);
    ASSERT_GT(size_t(w) * h, PrescaledImages::kPixelsMadePerDraw);
    std::vector<std::shared_ptr<Texture>> sources;
    for (int i = 0; i < 6; ++i)
        sources.push_back(std::make_shared<Texture>(w / 2, h / 2));
    auto drawAll = [&] {
        images.beginDraw();
        size_t served = 0;
        for (auto& source : sources)
            served += images.find(source, *source, boxToTexture(2, 0), w, h) != nullptr;
        return served;
    };
    EXPECT_EQ(drawAll(), 0u) << "nothing is copied on its first sighting";
    for (size_t draw = 1; draw <= 4; ++draw) {
        EXPECT_EQ(drawAll(), draw) << "one copy a draw";
        EXPECT_EQ(images.size(), draw);
    }
    // The bound is reached, and every copy kept is still drawn: the other two stay resampled
    // rather than pushing out copies that would be made again next frame.
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_EQ(drawAll(), 4u);
    EXPECT_EQ(images.bytes(), PrescaledImages::kBytes);

    // A resize: the same sprites at another scale are new placements; the old copies make
    // room once they are no longer drawn, and all go after a while.
    const int rw = w * 3 / 4, rh = h * 3 / 4;
    size_t served = 0;
    for (uint64_t draw = 0; draw <= PrescaledImages::kIdleDraws; ++draw) {
        images.beginDraw();
        served += images.find(sources[0], *sources[0], boxToTexture(1.5, 0.25), rw, rh) != nullptr;
    }
    EXPECT_GE(served, PrescaledImages::kIdleDraws - 2);
    EXPECT_EQ(images.size(), 1u);
    EXPECT_EQ(images.bytes(), size_t(rw) * rh * 4);
}

// A full-HD background under a few moving sprites is redrawn a little every frame: resampling
// those parts adds up, and once it has cost half a copy the copy is made. Redrawing none of it
// never pays for one, and a sprite that moves starts counting again.
TEST(PrescaledImages, ASpriteRedrawnALittleEachDrawGetsItsCopyOnceThatAddsUpToHalfOfIt) {
    auto sprite = test::patternTexture(10, 10, 5);
    const size_t area = 20 * 20;
    struct Case {
        const char* name;
        size_t redrawnEachDraw;
        int movesAtDraw; // -1: stays put
        int madeAtDraw;  // -1: never within the run
    };
    const Case cases[] = {
        {"a tenth each draw", area / 10, -1, 4},
        {"a third each draw", area / 3, -1, 1},
        {"all of it", area, -1, 1},
        {"none of it", 0, -1, -1},
        {"a tenth, moved on the third draw", area / 10, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrescaledImages images;
        int madeAt = -1;
        for (int draw = 0; draw < 12 && madeAt < 0; ++draw) {
            images.beginDraw();
            const double offset = c.movesAtDraw >= 0 && draw >= c.movesAtDraw ? 0.25 : 0;
            if (images.find(sprite, *sprite, boxToTexture(2, offset), 20, 20, c.redrawnEachDraw))
                madeAt = draw;
        }
        EXPECT_EQ(madeAt, c.madeAtDraw);
    }
}

TEST(PrescaledImages, ACopyIsServedOnlyWhileItsTextureLives) {
    PrescaledImages images;
    auto sprite = test::patternTexture(10, 10, 5);
    for (int i = 0; i < 2; ++i) {
        images.beginDraw();
        images.find(sprite, *sprite, boxToTexture(2, 0), 20, 20);
    }
    ASSERT_EQ(images.size(), 1u);
    images.beginDraw();
    EXPECT_NE(images.find(sprite, *sprite, boxToTexture(2, 0), 20, 20), nullptr);
    // Another owner at the same address (the old texture gone, a new one made there): the
    // copy of the old pixels must not be drawn for it.
    auto newcomer = test::patternTexture(10, 10, 6);
    EXPECT_EQ(images.find(newcomer, *sprite, boxToTexture(2, 0), 20, 20), nullptr);
    EXPECT_EQ(images.size(), 0u);
}

// Made a band of rows a draw, a copy has the pixels of one made whole, and is served only once
// its last row is made.
TEST(PrescaledImages, ACopyMadeInBandsHasThePixelsOfOneMadeWhole) {
    struct Case {
        double scale, offset;
        int w, h;
    };
    const Case cases[] = {{1.6901, 0.37, 211, 97},
                          {0.62, 1.25, 50, 61},
                          {2.5, 0.0, 90, 40},
                          {1.0 / 1.69, 3.5, 33, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.w) + " x " +
                     std::to_string(c.h));
        auto source = test::patternTexture(int(c.w / c.scale) + 3, int(c.h / c.scale) + 3, 11);
        const pixman_transform_t t = boxToTexture(c.scale, c.offset);
        PrescaledImages whole, banded(size_t(c.w) * 7 + 3); // seven rows a draw
        const Texture* wholeCopy = nullptr;
        for (int draw = 0; draw < 2; ++draw) {
            whole.beginDraw();
            wholeCopy = whole.find(source, *source, t, c.w, c.h);
        }
        ASSERT_NE(wholeCopy, nullptr);
        const Texture* bandedCopy = nullptr;
        int draws = 0;
        while (!bandedCopy && draws < 1000) {
            banded.beginDraw();
            // Once begun, a copy goes on however little of it a draw redraws.
            bandedCopy = banded.find(source, *source, t, c.w, c.h, draws < 2 ? SIZE_MAX : 0);
            ++draws;
        }
        ASSERT_NE(bandedCopy, nullptr);
        // Seen once, then seven rows a draw (the first band on its second draw).
        EXPECT_EQ(draws, 1 + (c.h + 6) / 7);
        EXPECT_TRUE(std::equal(wholeCopy->pixels(), wholeCopy->pixels() + size_t(c.w) * c.h,
                               bandedCopy->pixels()));
    }
}

} // namespace
} // namespace ck
