/*
 * Renders small draw lists and checks the resulting pixels against places worked out by hand,
 * against direct pixman calls, or against the same list drawn with another thread count. Most
 * tests go through the draw helper, which uses a new framebuffer and compositor and returns a copy
 * of the pixels. Tests that need one compositor over several draws, or a target with prepared
 * contents, build these themselves. The parameterized suites repeat one check over several
 * placements, since plain copies, scaled and rotated sprites take different drawing paths.
 */
#include "DrawTestSupport.h"
#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>

namespace ck {
namespace {

using test::LogCapture;
using test::pixelDistance;
using test::premul;

using AT = AffineTransform;

} // namespace

// Readable parameters in failure messages.
void PrintTo(const AffineTransform& t, std::ostream* os) {
    *os << "[" << t.a << " " << t.c << " " << t.tx << "; " << t.b << " " << t.d << " " << t.ty
        << "]";
}

namespace {

using test::command;

// Turns clockwise on screen (y down) by `degrees` about the texture's centre, scales, and
// puts that centre at (x, y).
AT placed(const Texture& t, double x, double y, double degrees, double scale) {
    // Read from right to left: the centre goes to the origin, is scaled and turned there, then
    // moved to (x, y). Dividing by 2.0 keeps the half pixel of odd sizes, so a 37 wide texture
    // turns about 18.5.
    return AT::translation(x, y) * AT::rotation(degrees * std::numbers::pi / 180) *
           AT::scaling(scale, scale) * AT::translation(-t.width() / 2.0, -t.height() / 2.0);
}

// With the default clear the target starts fully transparent, so a pixel no command reached reads
// as 0; many tests rely on that. The result is a copy, as the framebuffer ends with the call.
std::vector<uint32_t> draw(const DrawList& list, int w, int h, int threads = 1,
                           Color4B clear = {}) {
    Framebuffer fb(w, h);
    fb.clear(clear);
    Compositor(threads).draw(list, fb);
    const uint32_t* p = fb.texture().pixels();
    return {p, p + size_t(w) * h};
}

struct PlacementCase {
    double tx, ty;
    int x, y; // where texture pixel (0, 0) must land
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlacementCase; otherwise a failure would show the parameter as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << "translate " << c.tx << "," << c.ty;
}

class WholePixelPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(WholePixelPlacement, CopiesTheSpriteExactlyAndNothingElse) {
    const PlacementCase c = GetParam();
    auto sprite = test::patternTexture(5, 4);
    const int w = 20, h = 12;
    auto px = draw({command(sprite, AT::translation(c.tx, c.ty))}, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Goes back from the target pixel to the texel that must show there. For the placement
            // at (-2, -1), target pixel (0, 0) has to hold texel (2, 1).
            int u = x - c.x, v = y - c.y;
            bool inside = u >= 0 && v >= 0 && u < 5 && v < 4;
            ASSERT_EQ(px[size_t(y) * w + x], inside ? sprite->pixel(u, v) : 0u)
                << "at " << x << "," << y;
        }
}

// The target is 20 × 12, so at (17, 10) just 3 columns and 2 rows of the 5 × 4 sprite remain, and
// at x = 40 nothing does.
INSTANTIATE_TEST_SUITE_P(Compositor, WholePixelPlacement,
                         testing::Values(PlacementCase{7, 3, 7, 3},
                                         PlacementCase{6.6, 2.6, 7, 3}, // rounds to nearest
                                         PlacementCase{7.4, 3.4, 7, 3},
                                         PlacementCase{-2, -1, -2, -1}, // clipped top-left
                                         PlacementCase{17, 10, 17, 10}, // clipped bottom-right
                                         PlacementCase{40, 3, 40, 3})); // wholly outside

struct ScaleCase {
    double scale, tx, ty;
    int x0, y0, x1, y1; // covered box: the pixels whose centres lie inside the quad
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << "scale " << c.scale << " at " << c.tx << "," << c.ty;
}

class UprightScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(UprightScale, CoversExactlyTheScaledBox) {
    const ScaleCase c = GetParam();
    // One opaque colour throughout, so sampling between texels cannot change a value and the test
    // sees coverage alone. A border pixel that faded out would fail as well.
    auto sprite = test::solidTexture(4, 4, {30, 200, 90, 255});
    const int w = 24, h = 24;
    auto px =
        draw({command(sprite, AT::translation(c.tx, c.ty) * AT::scaling(c.scale, c.scale))}, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            ASSERT_EQ(px[size_t(y) * w + x], inside ? sprite->pixel(0, 0) : 0u)
                << "at " << x << "," << y;
        }
}

// For scale 1.5 at (3.2, 5.7) the quad spans 3.2 to 9.2 and 5.7 to 11.7. The pixel centres inside
// run from 3.5 to 8.5 and from 6.5 to 11.5, which gives the box [3, 9) × [6, 12). The last case
// spans -5 to 7 and 20 to 32 and is cut at the target's edges.
INSTANTIATE_TEST_SUITE_P(Compositor, UprightScale,
                         testing::Values(ScaleCase{2, 10, 10, 10, 10, 18, 18},
                                         ScaleCase{1.5, 3.2, 5.7, 3, 6, 9, 12},
                                         ScaleCase{0.5, 4, 4, 4, 4, 6, 6},
                                         ScaleCase{3, -5, 20, 0, 20, 7, 24})); // clipped

TEST(Compositor, DoubledSpriteKeepsEdgeTexelsAndBlendsBetweenThem) {
    // Left half red, right half blue.
    std::vector<uint32_t> px(16);
    // The column i % 4 picks the colour, so every row is red, red, blue, blue.
    for (int i = 0; i < 16; ++i)
        px[size_t(i)] = i % 4 < 2 ? 0xffff0000u : 0xff0000ffu;
    auto sprite = std::make_shared<Texture>(4, 4, px);
    // Target pixel x samples the texture at (x + 0.5 - 10) / 2, with texel centres at 0.5, 1.5,
    // 2.5 and 3.5. Pixel 12 samples 1.25, between two reds; 13 samples 1.75 and 14 samples 2.25,
    // between red and blue; 15 samples 2.75, between two blues.
    auto out = draw({command(sprite, AT::translation(10, 10) * AT::scaling(2, 2))}, 24, 24);
    auto at = [&](int x, int y) { return out[size_t(y) * 24 + x]; };
    for (int y = 10; y < 18; ++y) {
        // Pixel 10 samples 0.25, outside the first texel centre. It must still be full red, so the
        // edge texel extends outwards instead of mixing with transparency.
        for (int x = 10; x < 13; ++x)
            EXPECT_EQ(at(x, y), 0xffff0000u) << x << "," << y;
        for (int x = 15; x < 18; ++x)
            EXPECT_EQ(at(x, y), 0xff0000ffu) << x << "," << y;
        for (int x = 13; x < 15; ++x) {
            // Both neighbours are opaque, so the mix must be opaque too, with some red and some
            // blue in it.
            EXPECT_EQ(at(x, y) >> 24, 0xffu);
            EXPECT_GT(test::channel(at(x, y), 16), 0);
            EXPECT_GT(test::channel(at(x, y), 0), 0);
        }
    }
}

class ScaledBlend : public testing::TestWithParam<AT> {};

// Onto a transparent target adding equals drawing normally; the two take different paths
// (our sampler and pixman's), which must agree on every pixel.
TEST_P(ScaledBlend, AdditiveSamplesLikeNormal) {
    auto sprite = test::patternTexture(13, 9, 4);
    DrawCommand normal = command(sprite, GetParam());
    DrawCommand additive = normal;
    additive.blend = BlendMode::Additive;
    auto a = draw({normal}, 50, 40), b = draw({additive}, 50, 40);
    EXPECT_EQ(a, b);
    // Two blank images would also be equal, so at least one pixel has to be drawn.
    EXPECT_NE(std::count(a.begin(), a.end(), 0u), std::ptrdiff_t(a.size()));
}

// An enlargement, a mirrored one, and a shrunk sprite hanging off the left edge. The last spans -6
// to 1.8 across, which leaves two columns to compare.
INSTANTIATE_TEST_SUITE_P(Compositor, ScaledBlend,
                         testing::Values(AT::translation(3.3, 4.6) * AT::scaling(2.7, 1.9),
                                         AT::translation(30, 2) * AT::scaling(-1.4, 3),
                                         AT::translation(-6, 7.2) * AT::scaling(0.6, 0.45)));

// The transform under test together with its expected effect as plain integer arithmetic, so the
// expectation does not depend on AffineTransform.
struct QuarterTurnCase {
    const char* name;
    AT transform;
    std::function<std::pair<int, int>(int u, int v)> lands; // texel -> target pixel
};

class QuarterTurn : public testing::TestWithParam<QuarterTurnCase> {};

TEST_P(QuarterTurn, MovesEveryTexelToItsTurnedPlace) {
    const auto& c = GetParam();
    // Three by two, so a turn that swaps width and height wrongly cannot pass.
    auto sprite = test::patternTexture(3, 2, 9);
    const int w = 16, h = 12;
    auto px = draw({command(sprite, c.transform)}, w, h);
    // Starts at zero and is compared as a whole, so a stray pixel outside the turned sprite fails
    // just as a misplaced texel does.
    std::vector<uint32_t> expected(size_t(w) * h, 0);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) {
            auto [x, y] = c.lands(u, v);
            expected[size_t(y) * w + x] = sprite->pixel(u, v);
        }
    EXPECT_EQ(px, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Compositor, QuarterTurn,
    testing::Values(QuarterTurnCase{"cw90",
                                    AT::translation(10, 5) * AT::rotation(std::numbers::pi / 2),
                                    [](int u, int v) {
                                        // The turn takes (x, y) to (-y, x). The centre of texel
                                        // (u, v) is (u + 0.5, v + 0.5) and lands at (9.5 - v, 5.5
                                        // + u), which lies in pixel (9 - v, 5 + u).
                                        return std::pair{9 - v, 5 + u};
                                    }},
                    QuarterTurnCase{"half", AT::translation(10, 5) * AT::rotation(std::numbers::pi),
                                    [](int u, int v) {
                                        // Both axes are negated, so the centre lands at (9.5 - u,
                                        // 4.5 - v): texel (0, 0) ends up in the bottom right
                                        // corner, at (9, 4).
                                        return std::pair{9 - u, 4 - v};
                                    }},
                    QuarterTurnCase{"ccw90",
                                    AT::translation(10, 5) * AT::rotation(-std::numbers::pi / 2),
                                    [](int u, int v) {
                                        // The opposite turn takes (x, y) to (y, -x), so the centre
                                        // lands at (10.5 + v, 4.5 - u).
                                        return std::pair{10 + v, 4 - u};
                                    }},
                    QuarterTurnCase{"mirror", AT::translation(10.3, 5) * AT::scaling(-1, 1),
                                    [](int u, int v) {
                                        // The centre lands at 9.8 - u, still within pixel 9 - u.
                                        // The extra 0.3 must be rounded away rather than blend
                                        // neighbouring columns.
                                        return std::pair{9 - u, 5 + v};
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// pixman drawing the whole quad in one call: the reference for rotated sprites.
std::vector<uint32_t> pixmanReference(const Texture& sprite, const AT& t, int w, int h) {
    // pixman draws straight into this vector and does not own it, so the vector has to outlive the
    // dst image. Strides are given in bytes, hence the width times 4.
    std::vector<uint32_t> out(size_t(w) * h, 0);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, out.data(), w * 4);
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, sprite.width(), sprite.height(),
                                 const_cast<uint32_t*>(sprite.pixels()), sprite.width() * 4);
    // pixman's transform takes target coordinates to source coordinates, the reverse of a draw
    // command's, so the inverse is what goes into the matrix. Its entries are 16.16 fixed point.
    AT inv = t.inverse();
    pixman_transform_t m = {{{pixman_double_to_fixed(inv.a), pixman_double_to_fixed(inv.c),
                              pixman_double_to_fixed(inv.tx)},
                             {pixman_double_to_fixed(inv.b), pixman_double_to_fixed(inv.d),
                              pixman_double_to_fixed(inv.ty)},
                             {0, 0, pixman_fixed_1}}};
    pixman_image_set_transform(src, &m);
    // No repeat mode is set, so samples outside the sprite count as transparent and the turned
    // edges fade out.
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
    // Frees the image objects but not the pixels they point to, which belong to the sprite and to
    // out.
    pixman_image_unref(src);
    pixman_image_unref(dst);
    return out;
}

// The parameters are degrees, scale, and the x and y where the sprite's centre goes.
class Rotated : public testing::TestWithParam<std::tuple<double, double, double, double>> {};

TEST_P(Rotated, MatchesPixmanBilinearAndLandsInTheTurnedBox) {
    auto [degrees, scale, x, y] = GetParam();
    auto sprite = test::patternTexture(40, 30, 5);
    const int w = 90, h = 70;
    AT t = placed(*sprite, x, y, degrees, scale);
    auto ours = draw({command(sprite, t)}, w, h);
    auto theirs = pixmanReference(*sprite, t, w, h);
    int worst = 0, differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        int d = pixelDistance(ours[i], theirs[i]);
        worst = std::max(worst, d);
        differing += d != 0;
    }
    // Only the 16.16 rounding of where the transform is anchored may differ.
    EXPECT_LE(worst, 4);
    // Fewer than one pixel in fifty: the target has 90 × 70 = 6300 pixels, so at most 125 may
    // differ.
    EXPECT_LT(differing, int(ours.size()) / 50);

    // The sprite's 40 × 30 grown by one texel on every side. Bilinear edges reach half a texel
    // past the sprite, so the margin keeps faded border pixels from counting as strays.
    Rect box = t.applyToRect({-1, -1, 42, 32});
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            if (!box.containsPoint({px + 0.5f, py + 0.5f})) {
                ASSERT_EQ(ours[size_t(py) * w + px], 0u)
                    << "outside the box at " << px << "," << py;
            }
}

INSTANTIATE_TEST_SUITE_P(Compositor, Rotated,
                         testing::Values(std::tuple{30.0, 1.0, 45.0, 35.0},
                                         std::tuple{200.0, 1.3, 45.0, 35.0},
                                         std::tuple{-75.0, 0.7, 45.5, 34.25},
                                         std::tuple{45.0, 1.2, 5.0, 60.0})); // clipped

struct OpacityCase {
    const char* name;
    uint8_t opacity;
    AT transform; // of a 20 x 20 sprite, probed at the target's pixel (20, 20)
};

class Opacity : public testing::TestWithParam<OpacityCase> {};

TEST_P(Opacity, ScalesAlphaAndColour) {
    const auto& c = GetParam();
    auto sprite = test::solidTexture(20, 20, {200, 100, 50, 255});
    DrawCommand cmd = command(sprite, c.transform);
    cmd.opacity = c.opacity;
    // Row 20, column 20. It lies well inside the sprite in all the placements, so edge fading
    // plays no part.
    auto px = draw({cmd}, 40, 40)[20 * 40 + 20];
    // At opacity 128 the stored colour is about (100, 50, 25), as 200 × 128 / 255 = 100.4. Colour
    // may be off by one from rounding, while alpha must be exact.
    uint32_t expected = premul(200, 100, 50, c.opacity);
    EXPECT_LE(pixelDistance(px, expected), 1) << std::hex << px << " vs " << expected;
    EXPECT_EQ(px >> 24, c.opacity);
}

INSTANTIATE_TEST_SUITE_P(Compositor, Opacity,
                         testing::Values(OpacityCase{"copy", 128, AT::translation(10, 10)},
                                         OpacityCase{"scaled", 128,
                                                     AT::translation(5, 5) * AT::scaling(1.5, 1.5)},
                                         OpacityCase{"rotated", 128,
                                                     AT::translation(20, 20) * AT::rotation(0.5) *
                                                         AT::translation(-10, -10)},
                                         OpacityCase{"faint", 3, AT::translation(10, 10)},
                                         OpacityCase{"hidden", 0, AT::translation(10, 10)}),
                         [](const auto& info) { return std::string(info.param.name); });

class Tint : public testing::TestWithParam<AT> {};

TEST_P(Tint, MultipliesColourAndKeepsAlpha) {
    auto sprite = test::solidTexture(20, 20, {200, 100, 50, 128});
    DrawCommand cmd = command(sprite, GetParam());
    // Red becomes 200 × 128 / 255, about 100; green keeps its 100; blue goes to 0.
    cmd.tint = {128, 255, 0};
    Framebuffer fb(40, 40);
    fb.clear({});
    Compositor().draw({cmd}, fb);
    // colorAt gives the colour with alpha divided out again. At alpha 128 one step of a stored
    // channel is about two steps here, which is why the checks allow a difference of 2.
    Color4B c = fb.texture().colorAt(20, 20);
    EXPECT_EQ(c.a, 128);
    EXPECT_NEAR(c.r, 100, 2);
    EXPECT_NEAR(c.g, 100, 2);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(sprite->pixel(0, 0), premul(200, 100, 50, 128)) << "source untouched";
}

INSTANTIATE_TEST_SUITE_P(Compositor, Tint,
                         testing::Values(AT::translation(10, 10), AT::translation(20, 20) *
                                                                      AT::rotation(1) *
                                                                      AT::translation(-10, -10)));

struct BlendCase {
    const char* name;
    BlendMode blend;
    Color4B sprite;
    uint32_t expected; // over a background of (100, 50, 20, 255)
};

class Blend : public testing::TestWithParam<BlendCase> {};

TEST_P(Blend, CombinesWithTheBackground) {
    const auto& c = GetParam();
    // A plain copy, a scaled and a rotated draw. All of them cover pixel (6, 6), and the rotated
    // one turns about that pixel's centre.
    for (AT t : {AT::translation(2, 2), AT::translation(1, 1) * AT::scaling(1.5, 1.5),
                 AT::translation(6.5, 6.5) * AT::rotation(0.3) * AT::translation(-4, -4)}) {
        DrawCommand cmd = command(test::solidTexture(8, 8, c.sprite), t);
        cmd.blend = c.blend;
        auto px = draw({cmd}, 20, 20, 1, {100, 50, 20, 255})[6 * 20 + 6];
        EXPECT_LE(pixelDistance(px, c.expected), 1) << std::hex << px << " vs " << c.expected;
    }
}

// Additive blue is 20 + 250 and stops at 255. A red of 200 at alpha 128 counts as 100: added to
// the background's 100 it gives 200 (c8), while drawn normally it gives 100 + 100 × 127 / 255,
// about 150 (96).
INSTANTIATE_TEST_SUITE_P(
    Compositor, Blend,
    testing::Values(BlendCase{"additive", BlendMode::Additive, {50, 60, 250, 255}, 0xff966eff},
                    BlendCase{"additiveHalf", BlendMode::Additive, {200, 100, 0, 128}, 0xffc86414},
                    BlendCase{"normal", BlendMode::Normal, {50, 60, 250, 255}, 0xff323cfa},
                    BlendCase{"normalHalf", BlendMode::Normal, {200, 100, 0, 128}, 0xff964b0a}),
    [](const auto& info) { return std::string(info.param.name); });

class Colorize : public testing::TestWithParam<AT> {};

TEST_P(Colorize, DrawsTheColourThroughTheTextureAlpha) {
    // Green with alpha rising left to right; colorizing ignores the green.
    std::vector<uint32_t> px;
    // Alpha is 17 times the column, from 0 at the left to 255 at column 15.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            px.push_back(premul(0, 255, 0, uint8_t(x * 17)));
    auto sprite = std::make_shared<Texture>(16, 16, px);
    for (Color4B color : {Color4B{255, 0, 0, 255}, Color4B{0, 0, 255, 128}}) {
        DrawCommand cmd = command(sprite, GetParam());
        cmd.colorize = true;
        cmd.color = color;
        cmd.opacity = 200;
        auto out = draw({cmd}, 16, 16);
        for (int x = 0; x < 16; ++x) {
            uint32_t a = out[8 * 16 + x] >> 24;
            // Texture alpha, colour alpha and opacity multiply. For the blue colour at column 15
            // this is 255 × 128 / 255 = 128, then 128 × 200 / 255 = 100.
            uint8_t expectedA = uint8_t((x * 17 * color.a / 255) * 200 / 255);
            EXPECT_NEAR(int(a), expectedA, 2) << x;
            EXPECT_EQ(test::channel(out[8 * 16 + x], 8), 0) << "no green at " << x;
            // The colour's one lit channel is at 255, so once premultiplied it must equal the
            // pixel's alpha. Red sits at bit 16 and blue at bit 0.
            EXPECT_NEAR(test::channel(out[8 * 16 + x], color.r ? 16 : 0), int(a), 1);
        }
    }
}

// The plain copy, and a hair's scale and turn, which take the scaled and rotated paths.
INSTANTIATE_TEST_SUITE_P(Compositor, Colorize,
                         testing::Values(AT::identity(), AT::scaling(1.0001, 1.0001),
                                         AT::translation(8, 8) * AT::rotation(0.001) *
                                             AT::translation(-8, -8)));

// Particles drawn upright at their texture's own size, normally or additively, are copies of
// the solid colour through the texture's alpha at the nearest whole pixel: the bytes of one
// pixman call with the texture as the mask, over a background that shows any stray pixel.
TEST(Compositor, UprightUnscaledParticlesAreCopiedToTheNearestWholePixel) {
    struct Case {
        BlendMode blend;
        double x, y;
        int px, py; // where texture pixel (0, 0) must land
    };
    auto flake = test::patternTexture(7, 6, 3);
    const int w = 24, h = 18;
    const Color4B color{250, 120, 40, 200};
    const uint8_t opacity = 180;
    // The halfway value 2.5 goes up to 3, and 10.49 stays at 10. The last case is cut by the left
    // and bottom edges.
    for (const Case& c :
         {Case{BlendMode::Normal, 5.3, 4.6, 5, 5}, Case{BlendMode::Additive, 5.3, 4.6, 5, 5},
          Case{BlendMode::Additive, 10.49, 2.5, 10, 3},
          Case{BlendMode::Normal, -2.2, 13.7, -2, 14}}) {
        SCOPED_TRACE(testing::Message()
                     << (c.blend == BlendMode::Additive ? "additive " : "normal ") << c.x << ","
                     << c.y);
        auto background = test::patternTexture(w, h, 9);
        DrawCommand particle = command(flake, AT::translation(c.x, c.y));
        particle.colorize = true;
        particle.color = color;
        particle.opacity = opacity;
        particle.blend = c.blend;
        auto out = draw({command(background, AT::identity()), particle}, w, h);

        // Starts as the background, so pixels outside the particle are compared as well.
        std::vector<uint32_t> expected(background->pixels(), background->pixels() + w * h);
        pixman_image_t* dst =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, expected.data(), w * 4);
        pixman_image_t* mask =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, flake->width(), flake->height(),
                                     const_cast<uint32_t*>(flake->pixels()), flake->width() * 4);
        // Colour alpha and opacity are merged into one 8 bit value before the colour is
        // premultiplied: 200 × 180 / 255 gives 141. Rounding in another order could change the
        // bytes, and the comparison is exact.
        const uint32_t a = (uint32_t(color.a) * opacity + 127) / 255;
        // Premultiplies and rounds to 8 bits, then widens to pixman's 16 bits. Multiplying by 257
        // repeats the byte, so 255 becomes 65535. Red 250 gives 138 and then 35466.
        auto wide = [a](uint8_t v) { return uint16_t((uint32_t(v) * a + 127) / 255 * 257); };
        pixman_color_t solidColour{wide(color.r), wide(color.g), wide(color.b), uint16_t(a * 257)};
        pixman_image_t* solid = pixman_image_create_solid_fill(&solidColour);
        pixman_image_composite32(c.blend == BlendMode::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER,
                                 solid, mask, dst, 0, 0, 0, 0, c.px, c.py, flake->width(),
                                 flake->height());
        pixman_image_unref(solid);
        pixman_image_unref(mask);
        pixman_image_unref(dst);
        EXPECT_EQ(out, expected);
    }
}

// An opaque texture drawn upright is copied rather than blended: the bytes must be pixman OVER's,
// for opaque textures, one that is opaque but for one pixel, and one made opaque later.
TEST(Compositor, OpaqueUprightTexturesLeaveTheBytesOfABlend) {
    const int w = 23, h = 17, tw = 9, th = 7;
    std::vector<uint32_t> opaque = *test::patternTexture(tw, th, 4)->sharedPixels();
    for (uint32_t& p : opaque)
        p |= 0xff000000u; // full alpha: any colour is a valid premultiplied one
    std::vector<uint32_t> almost = opaque;
    // Index 31 is row 3, column 4, the middle of the 9 × 7 texture. Its alpha of 254 is the
    // smallest step from opaque, so treating the texture as opaque would show in this pixel.
    almost[size_t(tw) * th / 2] = 0xfe7f4020u;
    auto later = std::make_shared<Texture>(tw, th, almost);
    struct Case {
        const char* what;
        std::shared_ptr<Texture> texture;
    };
    const Case cases[] = {{"opaque", std::make_shared<Texture>(tw, th, opaque)},
                          {"one pixel see-through", std::make_shared<Texture>(tw, th, almost)},
                          {"made opaque after a draw", later}};
    for (const Case& c : cases) {
        // Wholly inside, cut at the top left, and cut at the bottom right.
        for (auto [x, y] : {std::pair{3, 4}, std::pair{-4, -2}, std::pair{18, 12}}) {
            Framebuffer fb(w, h);
            std::vector<uint32_t> background = *test::patternTexture(w, h, 9)->sharedPixels();
            std::copy(background.begin(), background.end(), fb.texture().pixels());
            fb.texture().markChanged();
            // Kept for both draws of the texture that turns opaque, so anything the compositor
            // remembers about it from the first draw is put to the test.
            Compositor compositor(1);
            compositor.draw({command(c.texture, AT::translation(x, y))}, fb);
            // Done at the first position alone; the later positions then draw the texture already
            // opaque.
            if (c.texture == later && x == 3) {
                // Opaque now: the next draw may copy it, and must still blend as pixman does.
                std::copy(opaque.begin(), opaque.end(), later->pixels());
                later->markChanged();
                // Restores the target, or the second draw would land on the result of the first.
                std::copy(background.begin(), background.end(), fb.texture().pixels());
                fb.texture().markChanged();
                compositor.draw({command(c.texture, AT::translation(x, y))}, fb);
            }
            std::vector<uint32_t> expected = background;
            pixman_image_t* src =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, tw, th, c.texture->pixels(), tw * 4);
            pixman_image_t* dst =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, expected.data(), w * 4);
            // Cuts the sprite at the top left by hand. At (-4, -2) the copy starts from texel (4,
            // 2), goes to target (0, 0) and is 5 × 5.
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, std::max(0, -x),
                                     std::max(0, -y), 0, 0, std::max(0, x), std::max(0, y),
                                     tw - std::max(0, -x), th - std::max(0, -y));
            pixman_image_unref(src);
            pixman_image_unref(dst);
            const uint32_t* px = fb.texture().pixels();
            ASSERT_EQ(std::vector<uint32_t>(px, px + size_t(w) * h), expected)
                << c.what << " at " << x << "," << y;
        }
    }
}

TEST(Compositor, LaterCommandsDrawOnTop) {
    auto red = test::solidTexture(4, 4, {255, 0, 0, 255});
    auto blue = test::solidTexture(4, 4, {0, 0, 255, 255});
    auto px =
        draw({command(red, AT::translation(0, 0)), command(blue, AT::translation(2, 0))}, 8, 4);
    // Red covers columns 0 to 3 and blue 2 to 5, so column 3 is where they overlap and blue has to
    // win.
    EXPECT_EQ(px[1], 0xffff0000u);
    EXPECT_EQ(px[3], 0xff0000ffu);
    EXPECT_EQ(px[5], 0xff0000ffu);
}

TEST(Compositor, BadCommandsDrawNothingAndDoNotCrash) {
    LogCapture log;
    auto sprite = test::solidTexture(4, 4, {255, 255, 255, 255});
    // In order: no texture, an empty texture, a NaN, an infinite shift, a zero scale, a nearly
    // zero scale, a shift far off the target, and an enormous turned sprite.
    DrawList list = {command(nullptr, AT::identity()),
                     command(std::make_shared<Texture>(), AT::identity()),
                     command(sprite, {NAN, 0, 0, 1, 0, 0}),
                     command(sprite, AT::translation(INFINITY, 2)),
                     command(sprite, AT::scaling(0, 0)),
                     command(sprite, AT::scaling(1e-7, 1e-7)),
                     command(sprite, AT::translation(1e12, -1e12)),
                     command(sprite, AT::translation(3, 3) * AT::rotation(0.5) *
                                         AT::scaling(1e5, 1e5) * AT::translation(-2, -2))};
    auto px = draw(list, 10, 10);
    // The sprite is opaque white, so a pixel is either untouched or full white. Anything between
    // would mean broken sampling at the extreme scales.
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_TRUE(px[i] == 0 || px[i] == 0xffffffffu) << i;
    EXPECT_GE(log.count("RENDER", {"non-finite"}), 1u);

    // A target without pixels has to be accepted as well; reaching the end of the test is the
    // check.
    Framebuffer empty(0, 0);
    Compositor().draw({command(sprite, AT::identity())}, empty);
}

TEST(Compositor, AFramebufferDoesNotDrawItself) {
    LogCapture log;
    Framebuffer fb(4, 4);
    fb.clear({10, 20, 30, 255});
    Compositor().draw({command(fb.shared(), AT::translation(1, 1))}, fb);
    EXPECT_EQ(fb.texture().colorAt(3, 3), (Color4B{10, 20, 30, 255}));
    // The command is dropped with one message, as a draw that reads and writes the same pixels
    // would depend on the order they are visited in.
    EXPECT_EQ(log.count("RENDER", {"own texture"}), 1u);
}

TEST(Compositor, ThreadCountIsClampedAndLogged) {
    // Made before the compositor, because the constructor already logs the first of the two
    // messages expected below.
    LogCapture log;
    Compositor c(0);
    EXPECT_EQ(c.threads(), 1);
    c.setThreads(1000);
    EXPECT_GE(c.threads(), 2);
    EXPECT_LT(c.threads(), 1000);
    EXPECT_EQ(log.count("RENDER", {"threads"}), 2u);
}

// A frame with every kind of command, sprites crossing band edges everywhere.
DrawList busyFrame() {
    // As large as the frame the tests draw. Its 131 rows are a prime number, so no count of
    // threads above one divides them evenly.
    auto bg = test::patternTexture(173, 131, 1);
    auto a = test::patternTexture(37, 23, 2), b = test::patternTexture(16, 16, 3);
    auto glow = test::solidTexture(12, 12, {255, 200, 100, 180});
    DrawList list = {command(bg, AT::identity())};
    // Each tweak edits a fresh command before it joins the list, so a setting such as the blend
    // mode never carries over to the next one.
    auto add = [&](std::shared_ptr<Texture> t, AT transform, auto&& tweak) {
        DrawCommand c = command(t, transform);
        tweak(c);
        list.push_back(c);
    };
    auto none = [](DrawCommand&) {};
    add(a, AT::translation(-5, 7), none);
    add(a, AT::translation(60.6, 41.2), none);
    add(b, placed(*b, 80, 64, 0, 2.7), none);
    add(b, placed(*b, 20, 40, 0, 1.9), [](DrawCommand& c) { c.blend = BlendMode::Additive; });
    add(a, placed(*a, 120, 30, 0, 0.6), [](DrawCommand& c) { c.tint = {255, 120, 30}; });
    add(a, placed(*a, 90, 65, 30, 1.0), none);
    add(a, placed(*a, 30, 100, -140, 1.3), [](DrawCommand& c) { c.opacity = 150; });
    add(b, placed(*b, 150, 110, 45, 2.2), [](DrawCommand& c) { c.blend = BlendMode::Additive; });
    add(glow, placed(*glow, 60, 20, 77, 1.7), [](DrawCommand& c) {
        c.colorize = true;
        c.color = {40, 160, 255, 200};
    });
    add(glow, placed(*glow, 100, 100, 0, 0.9), [](DrawCommand& c) {
        c.colorize = true;
        c.color = {255, 255, 0, 255};
        c.blend = BlendMode::Additive;
    });
    add(b, placed(*b, 160, 8, 90, 1), none);
    add(b, AT::translation(40, 90) * AT::scaling(-1.5, 1), none);
    add(a, placed(*a, 86, 2, 12, 1.1), [](DrawCommand& c) { c.opacity = 90; });
    return list;
}

class Bands : public testing::TestWithParam<int> {};

TEST_P(Bands, DrawTheSamePixelsAsOneThread) {
    DrawList list = busyFrame();
    auto one = draw(list, 173, 131, 1);
    auto many = draw(list, 173, 131, GetParam());
    // Counted rather than stopping at the first, so a failure tells how much of the frame is
    // wrong.
    size_t mismatches = 0;
    for (size_t i = 0; i < one.size(); ++i)
        mismatches += one[i] != many[i];
    EXPECT_EQ(mismatches, 0u);

    // The same compositor switched between counts, over a frame drawn before.
    Framebuffer fb(173, 131);
    // The single-thread draw comes first, so that whatever the compositor keeps between draws was
    // set up under the other thread count.
    Compositor c(1);
    c.draw(list, fb);
    c.setThreads(GetParam());
    // Brings the target back to the transparent start that the draw helper gave the reference
    // image.
    fb.clear({});
    c.draw(list, fb);
    EXPECT_TRUE(std::equal(one.begin(), one.end(), fb.texture().pixels()));
}

INSTANTIATE_TEST_SUITE_P(Compositor, Bands, testing::Values(1, 2, 3, 4, 7, 16));

} // namespace
} // namespace ck
