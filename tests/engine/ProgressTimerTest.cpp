/*
 * Checks how a progress bar turns a percentage into the part of its image that shows, first as
 * numbers and then as pixels. The parameterised test sets midpoint, change rate and percentage and
 * compares visibleFraction with an expected rectangle. The last test draws a bar into a render
 * texture and compares it with the source image, which also catches a part of the right size drawn
 * in the wrong place.
 */
#include "EngineTestSupport.h"

#include "engine/core/RenderTexture.h"
#include "engine/ui/ProgressTimer.h"

namespace ck {
namespace {

struct FractionCase {
    Vec2 midpoint, rate;
    float percentage;
    Rect fraction; // in 0..1 of the image, origin bottom-left
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FractionCase.
void PrintTo(const FractionCase& c, std::ostream* os) {
    *os << "midpoint " << c.midpoint.x << "," << c.midpoint.y << " rate " << c.rate.x << ","
        << c.rate.y << " at " << c.percentage << "%";
}

class VisibleFraction : public testing::TestWithParam<FractionCase> {};

TEST_P(VisibleFraction, GrowsFromTheMidpointAlongTheRate) {
    const FractionCase c = GetParam();
    auto bar =
        ProgressTimer::create(Sprite::createWithTexture(test::solidTexture(10, 4, {1, 1, 1, 255})));
    bar->setMidpoint(c.midpoint);
    bar->setBarChangeRate(c.rate);
    bar->setPercentage(c.percentage);
    Rect f = bar->visibleFraction();
    EXPECT_NEAR(f.minX(), c.fraction.minX(), 1e-6);
    EXPECT_NEAR(f.minY(), c.fraction.minY(), 1e-6);
    EXPECT_NEAR(f.size.width, c.fraction.size.width, 1e-6);
    EXPECT_NEAR(f.size.height, c.fraction.size.height, 1e-6);
}

// An axis with rate 0 stays at full size, so the height is 1 even at 0%. A growing axis starts at
// midpoint · (1 − share): midpoint 0.5 at 50% gives 0.5 · 0.5 = 0.25, with width 0.5.
INSTANTIATE_TEST_SUITE_P(ProgressTimer, VisibleFraction,
                         testing::Values(
                             // From the left edge, only x grows.
                             FractionCase{{0, 0}, {1, 0}, 0, {0, 0, 0, 1}},
                             FractionCase{{0, 0}, {1, 0}, 50, {0, 0, 0.5f, 1}},
                             FractionCase{{0, 0}, {1, 0}, 100, {0, 0, 1, 1}},
                             FractionCase{{0, 0.5f}, {1, 0}, 0, {0, 0, 0, 1}},
                             FractionCase{{0, 0.5f}, {1, 0}, 50, {0, 0, 0.5f, 1}},
                             FractionCase{{0, 0.5f}, {1, 0}, 100, {0, 0, 1, 1}},
                             // Out-of-range percentages are clamped.
                             FractionCase{{0, 0}, {1, 0}, -20, {0, 0, 0, 1}},
                             FractionCase{{0, 0}, {1, 0}, 150, {0, 0, 1, 1}},
                             // From the bottom, only y grows; from the centre, both ways.
                             FractionCase{{0, 0}, {0, 1}, 25, {0, 0, 1, 0.25f}},
                             FractionCase{{0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0, 0.5f, 1}}));

TEST(ProgressTimer, PercentageIsClamped) {
    ProgressTimer bar;
    bar.setPercentage(-5);
    EXPECT_EQ(bar.getPercentage(), 0);
    bar.setPercentage(250);
    EXPECT_EQ(bar.getPercentage(), 100);
    bar.setPercentage(42.5f);
    EXPECT_EQ(bar.getPercentage(), 42.5f);
}

// The drawn bar shows exactly the visible part of the image, in place.
TEST(ProgressTimer, DrawsOnlyTheVisiblePartWhereTheFullImageWouldBe) {
    std::vector<Color4B> colours;
    // Red tells the column (10 to 150) and green the row, so a shifted, stretched or flipped
    // drawing cannot match.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            colours.push_back({uint8_t(20 * x + 10), uint8_t(100 + y), 0, 255});
    auto image = test::textureOf(8, 2, colours);
    auto bar = ProgressTimer::create(Sprite::createWithTexture(image));
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setAnchorPoint({0, 0});
    bar->setPosition(3, 1);
    for (float pct : {0.0f, 25.0f, 50.0f, 100.0f}) {
        bar->setPercentage(pct);
        RenderTexture rt(16, 4);
        rt.clear({0, 0, 0, 0});
        rt.draw(*bar);
        // The width of 8 makes each percentage a whole number of columns (25% gives 2), so no edge
        // pixel is partly covered.
        const int shown = int(8 * pct / 100);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                int u = x - 3, v = y - 1; // image top row at 4 − (1 + 2) = 1
                bool inside = u >= 0 && u < shown && v >= 0 && v < 2;
                ASSERT_EQ(rt.texture().pixel(x, y), inside ? image->pixel(u, v) : 0u)
                    << pct << "% at " << x << "," << y;
            }
    }
}

} // namespace
} // namespace ck
