/*
 * Checks that leaving out the clear parts of a texture row changes no byte of what is drawn. The
 * tests build on each other: first that clear samples change nothing, then the runs and the box
 * that say which pixels to sample, then whole frames through the compositor, and last when a
 * texture makes, renews or withholds its map. Plain C drawing of whole rows is the reference for
 * single rows. The sampler path and vector unit are shared settings, so a test that changes them
 * puts back what it found. Random input comes from fixed seeds, so a failing case can be repeated.
 */
#include "RowSamplerCases.h"

#include "RenderTestSupport.h"

#include "engine/render/Compositor.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/LiveTiles.h"
#include "engine/render/RowSampler.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace ck {
namespace {

// Every path of this machine: plain C, then each vector unit.
struct Path {
    SamplerPath path;
    VectorUnit unit;
};
// Plain C comes first and is there even when the machine reports no vector unit, so the loops over
// paths run at least once.
std::vector<Path> paths() {
    std::vector<Path> all{{SamplerPath::PlainC, VectorUnit::None}};
    for (VectorUnit unit : test::vectorUnits())
        all.push_back({SamplerPath::Vector, unit});
    return all;
}

// Selects a path for one scope and puts the earlier one back in the destructor. The ASSERT macros
// return from the test at once, so restoring by hand at the end of a loop body would be missed on
// a failure.
class OnPath {
public:
    // Both old settings are read in the initialiser list, before the body overwrites them.
    explicit OnPath(Path p) : m_path(samplerPath()), m_unit(vectorUnit()) {
        setSamplerPath(p.path);
        setVectorUnit(p.unit);
    }
    ~OnPath() {
        setSamplerPath(m_path);
        setVectorUnit(m_unit);
    }

private:
    SamplerPath m_path;
    VectorUnit m_unit;
};

// Random texels with clear parts: a clear border, clear rectangles and clear rows, so rows
// cross clear stretches at their ends and inside.
std::vector<uint32_t> textureWithClearParts(std::mt19937& random, int w, int h) {
    std::vector<uint32_t> px = test::samplerTexels(random, w, h);
    // A border of 0 leaves the edges live. On tiny images even 1 can clear everything: at 3 x 2,
    // row 0 is below the border and row 1 is at h - 1, so the wholly clear texture gets covered
    // too.
    const int border = int(random() % 6);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < border || y < border || x >= w - border || y >= h - border)
                px[size_t(y) * w + x] = 0;
    for (int k = 0; k < 6; ++k) {
        const int x0 = int(random() % unsigned(w)), y0 = int(random() % unsigned(h));
        // The end is exclusive and clipped to the image: at w = 37, x0 = 30 and a draw of 20 give
        // min(37, 51) = 37. Each rectangle clears at least one texel.
        const int x1 = std::min(w, x0 + 1 + int(random() % 40)),
                  y1 = std::min(h, y0 + 1 + int(random() % 30));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                px[size_t(y) * w + x] = 0;
    }
    return px;
}

// Whether the sample at 16.16 point (fx, fy) reads only clear texels under the edge rule.
bool readsOnlyClear(const RowSpan& s, bool pad, int64_t fx, int64_t fy) {
    // Texel centres lie at halves, so half a texel is taken off before flooring. A point at 13.0
    // becomes 12.5 and reads columns 12 and 13; one at -2.0 becomes -2.5 and reads -3 and -2. All
    // four texels must be clear, even one whose weight would be zero.
    const int64_t ix = (fx - 0x8000) >> 16, iy = (fy - 0x8000) >> 16;
    for (int64_t y = iy; y <= iy + 1; ++y)
        for (int64_t x = ix; x <= ix + 1; ++x) {
            // With pad, a coordinate past the edge reads the nearest edge texel, so a far outside
            // sample can still be live.
            int64_t cx = pad ? std::clamp<int64_t>(x, 0, s.width - 1) : x;
            int64_t cy = pad ? std::clamp<int64_t>(y, 0, s.height - 1) : y;
            // Without pad, texels outside the image count as clear.
            if (cx < 0 || cy < 0 || cx >= s.width || cy >= s.height) continue;
            if (s.bits[size_t(cy) * s.width + size_t(cx)] != 0) return false;
        }
    return true;
}

// The premise of skipping: a sample of four clear texels leaves any target exactly as it was,
// on every path, edge rule, blend, colour and opacity.
TEST(LiveTiles, ClearSamplesLeaveAnyTargetAsItWas) {
    std::mt19937 random(5);
    const int w = 40, h = 30;
    std::vector<uint32_t> texels = test::samplerTexels(random, w, h);
    // Columns 10 to 29 and rows 8 to 19 become the clear block that the spans below have to stay
    // within.
    for (int y = 8; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            texels[size_t(y) * w + x] = 0;
    struct How {
        bool pad, colorize;
        uint8_t opacity;
        RowBlend blend;
    };
    const How hows[] = {{false, false, 255, RowBlend::Over}, {true, false, 255, RowBlend::Over},
                        {false, true, 255, RowBlend::Over},  {true, true, 90, RowBlend::Over},
                        {false, false, 1, RowBlend::Over},   {false, false, 255, RowBlend::Add},
                        {true, true, 255, RowBlend::Add},    {false, false, 200, RowBlend::Add}};
    for (const How& how : hows)
        for (const Path& path : paths()) {
            OnPath on(path);
            for (int k = 0; k < 200; ++k) {
                // Inside the clear block, or (without pad) wholly outside the image.
                RowSpan span{texels.data(), w, h, 0, 0, 0, 0, 1 + int(random() % 40)};
                const bool outside = !how.pad && k % 3 == 0;
                // The outside start is at most -2.0. Drifting right by under 1.22 texels leaves it
                // below -0.78, which reads columns -2 and -1 at the most, still off the image.
                span.fx = outside ? -int32_t(random() % (80 << 16)) - (2 << 16)
                                  : (13 << 16) + int32_t(random() % (8 << 16));
                span.fy = (10 << 16) + int32_t(random() % (8 << 16));
                // A step is at most 1/32 texel either way, so the 39 steps of the longest span
                // drift by at most 1.22. From a start row of 10 that reaches 8.78, which reads
                // rows 8 and 9; from just under 18 it stays below 19.22, which reads up to row 19.
                // Longer spans or larger steps would leave the clear block.
                span.dx = int32_t(random() % 0x1000) - 0x800;
                span.dy = int32_t(random() % 0x1000) - 0x800;
                const RowSampling sampling{how.pad, how.colorize, uint32_t(random()) | 0xff000000u,
                                           how.opacity};
                std::vector<uint32_t> target(size_t(span.count));
                for (uint32_t& p : target)
                    p = uint32_t(random());
                // Checks the test's own set-up: if a span touched a live texel, a changed target
                // would prove nothing about clear samples.
                for (int i = 0; i < span.count; ++i)
                    ASSERT_TRUE(readsOnlyClear(span, how.pad,
                                               int64_t(span.fx) + int64_t(i) * span.dx,
                                               int64_t(span.fy) + int64_t(i) * span.dy));
                const std::vector<uint32_t> before = target;
                sampleRowInto(span, sampling, how.blend, target.data());
                ASSERT_EQ(target, before)
                    << vectorUnitName(path.unit) << " pad " << how.pad << " colorize "
                    << how.colorize << " opacity " << int(how.opacity);
            }
        }
}

// Every pixel the runs leave out reads only clear texels, and a row drawn on its runs has the
// bytes of the whole row drawn in plain C, on every path: turned, scaled, mirrored, across the
// edges and far outside, either edge rule, every blend, colour and opacity.
TEST(LiveTiles, RowsDrawnOnTheirRunsHaveTheBytesOfWholeRows) {
    std::mt19937 random(17);
    long skipped = 0;
    for (auto [w, h] : {std::pair{200, 90}, std::pair{37, 23}, std::pair{1, 5}, std::pair{3, 2}}) {
        std::vector<uint32_t> texels = textureWithClearParts(random, w, h);
        const LiveTiles tiles(texels.data(), w, h);
        const LiveBounds bounds = LiveBounds::of(texels.data(), w, h);
        for (test::SamplerCase& c : test::samplerCases(random, texels, w, h, 600)) {
            // The count may be 0, so empty rows are covered too. The target is resized to match,
            // since the drawing writes one pixel for each step of the span.
            c.span.count = int(random() % 400);
            c.target.resize(size_t(c.span.count));
            for (uint32_t& p : c.target)
                p = uint32_t(random());
            // With the tiles, or (every other row) the box alone.
            const LiveTiles* map = c.span.count % 2 ? &tiles : nullptr;
            PixelRun runs[8];
            const int n = liveRuns(c.span, c.sampling.pad, bounds, map, runs, 8);
            ASSERT_LE(n, 8);
            std::vector<bool> in(size_t(c.span.count), false);
            for (int r = 0; r < n; ++r) {
                // Runs must come in order without overlapping, though they may touch. A pixel in
                // two runs would be blended twice, which shows with Add or partial opacity.
                ASSERT_GE(runs[r].first, r > 0 ? runs[r - 1].first + runs[r - 1].count : 0);
                ASSERT_LE(runs[r].first + runs[r].count, c.span.count);
                for (int i = runs[r].first; i < runs[r].first + runs[r].count; ++i)
                    in[size_t(i)] = true;
            }
            // Only the left-out pixels are checked. A run may also cover clear pixels, which costs
            // time but does not change the result.
            for (int i = 0; i < c.span.count; ++i) {
                if (in[size_t(i)]) continue;
                ++skipped;
                // The position is worked out in 64 bits, because a far start plus up to 399 steps
                // may not fit in 32.
                ASSERT_TRUE(readsOnlyClear(c.span, c.sampling.pad,
                                           int64_t(c.span.fx) + int64_t(i) * c.span.dx,
                                           int64_t(c.span.fy) + int64_t(i) * c.span.dy))
                    << w << " x " << h << " pixel " << i << " from (" << c.span.fx << ", "
                    << c.span.fy << ") step (" << c.span.dx << ", " << c.span.dy << ")";
            }
            const std::vector<uint32_t> whole = test::sampledWith(SamplerPath::PlainC, c);
            for (const Path& path : paths()) {
                OnPath on(path);
                // Each path starts from the same target bytes as the reference, so pixels outside
                // the runs must match what whole-row drawing left there.
                std::vector<uint32_t> out = c.target;
                sampleLiveRowInto(c.span, bounds, map, c.sampling, c.blend, out.data());
                const std::string difference = test::firstDifference(c, whole, out, path.unit);
                ASSERT_TRUE(difference.empty()) << difference;
            }
        }
    }
    // Guards against a pass that means nothing: if the runs always covered whole rows, every check
    // above would hold without any skipping.
    EXPECT_GT(skipped, 0) << "the cases never skipped anything";
}

// The box is the smallest that holds every non-zero texel, found as a scan of every texel would.
TEST(LiveTiles, TheBoxIsTheSmallestThatHoldsEveryNonZeroTexel) {
    std::mt19937 random(29);
    for (auto [w, h] : {std::pair{1, 1}, std::pair{9, 1}, std::pair{1, 7}, std::pair{40, 30}}) {
        for (int k = 0; k < 50; ++k) {
            std::vector<uint32_t> px(size_t(w) * h, 0);
            // Zero dots give the empty box, and dots may land on the same texel. Setting the
            // lowest bit keeps a random value from being zero.
            const int dots = int(random() % 4);
            for (int d = 0; d < dots; ++d)
                px[random() % px.size()] = uint32_t(random()) | 1u;
            // Starts inside out, so the first live texel sets all four sides. The corners are
            // inclusive: a single dot at (4, 2) gives 4, 2, 4, 2. If x1 is still -1, nothing was
            // found.
            LiveBounds expected{w, h, -1, -1};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (px[size_t(y) * w + x]) {
                        expected.x0 = std::min(expected.x0, x),
                        expected.x1 = std::max(expected.x1, x);
                        expected.y0 = std::min(expected.y0, y),
                        expected.y1 = std::max(expected.y1, y);
                    }
            const LiveBounds box = LiveBounds::of(px.data(), w, h);
            ASSERT_EQ(box.empty(), expected.x1 < 0);
            // An empty box is only required to report itself empty; its corners are not compared.
            if (box.empty()) continue;
            EXPECT_EQ(box.x0, expected.x0);
            EXPECT_EQ(box.y0, expected.y0);
            EXPECT_EQ(box.x1, expected.x1);
            EXPECT_EQ(box.y1, expected.y1);
        }
    }
}

TEST(LiveTiles, AClearTextureIsNeverSampledAndAnOpaqueOneAlwaysWhole) {
    const int w = 64, h = 48;
    const std::vector<uint32_t> clear(size_t(w) * h, 0), opaque(size_t(w) * h, 0xff204060u);
    const LiveTiles none(clear.data(), w, h), all(opaque.data(), w, h);
    const LiveBounds noBox = LiveBounds::of(clear.data(), w, h),
                     wholeBox = LiveBounds::of(opaque.data(), w, h);
    EXPECT_TRUE(noBox.empty());
    EXPECT_EQ(wholeBox.x0, 0);
    EXPECT_EQ(wholeBox.y0, 0);
    EXPECT_EQ(wholeBox.x1, w - 1);
    EXPECT_EQ(wholeBox.y1, h - 1);
    EXPECT_TRUE(none.worthSkipping());
    EXPECT_FALSE(all.worthSkipping());
    // The last sample lies at (43.56, 16.06), so the span stays inside the image and no edge
    // shortens the run. It points at the clear texels in all three calls, so the full run of 60
    // has to come from the box and the map.
    const RowSpan span{clear.data(), w, h, 3 << 16, 5 << 16, 0xb000, 0x3000, 60};
    PixelRun runs[4];
    EXPECT_EQ(liveRuns(span, false, noBox, &none, runs, 4), 0);
    EXPECT_EQ(liveRuns(span, true, noBox, &none, runs, 4), 0);
    ASSERT_EQ(liveRuns(span, false, wholeBox, &all, runs, 4), 1);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[0].count, 60);
}

// Through the compositor, on every path: turned sprites with clear parts drawn over a background,
// skipping the clear parts, give the bytes of the same sprites drawn with whole rows (a texture
// found solid keeps no tiles for its next few changes). Normal, faded, additive and colorized.
TEST(LiveTiles, TurnedSpritesDrawnSkippingClearPartsHaveTheBytesOfWholeRows) {
    const int w = 120, h = 80, frameW = 200, frameH = 160;
    std::mt19937 random(31);
    std::vector<uint32_t> px = textureWithClearParts(random, w, h);
    // Cells of 20 x 16 texels alternate: x = 25, y = 3 gives 1 + 0 and is cleared, while x = 45 in
    // that row gives 2 and is kept.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 20 + y / 16) % 2) px[size_t(y) * w + x] = 0; // clear gaps inside rows
    // Live corners: the box is the whole texture for both, so only the tiles differ.
    for (size_t at : {size_t(0), size_t(w - 1), size_t(h - 1) * w, size_t(h) * w - 1})
        px[at] = 0xff8040c0u;
    auto skipping = std::make_shared<Texture>(w, h, px);
    auto whole = std::make_shared<Texture>(w, h, std::vector<uint32_t>(px.size(), 0xff000000u));
    // This call must come while the pixels are still opaque, as it is what finds the texture
    // solid. Copying px in first would give it a map, and both sprites would then skip.
    ASSERT_EQ(whole->liveTiles(), nullptr);
    std::copy(px.begin(), px.end(), whole->pixels());
    whole->markChanged();
    ASSERT_EQ(whole->liveTiles(), nullptr);
    ASSERT_NE(skipping->liveTiles(), nullptr);

    DrawCommand background;
    background.texture = test::patternTexture(frameW, frameH, 3);
    struct Turn {
        double degrees, scale, x, y;
        uint8_t opacity;
        BlendMode blend;
        bool colorize;
    };
    const Turn turns[] = {{10, 1.0, 100, 80, 255, BlendMode::Normal, false},
                          {-10, 1.0, 97.5, 81.25, 255, BlendMode::Normal, false},
                          {37, 1.4, 100, 80, 255, BlendMode::Normal, false},
                          {95, 0.6, 60, 70, 150, BlendMode::Normal, false},
                          {200, 1.1, 120, 90, 255, BlendMode::Additive, false},
                          {-60, 0.9, 90, 75, 255, BlendMode::Additive, true},
                          {15, 1.7, 30, 140, 255, BlendMode::Normal, true}}; // clipped
    // Saved and restored by hand. Between here and the restoring lines only EXPECT is used, which
    // carries on after a failure; an ASSERT in the loop would leave the last path set for later
    // tests.
    const SamplerPath pathBefore = samplerPath();
    const VectorUnit unitBefore = vectorUnit();
    std::vector<std::pair<SamplerPath, VectorUnit>> units{{SamplerPath::PlainC, VectorUnit::None}};
    for (VectorUnit unit : test::vectorUnits())
        units.push_back({SamplerPath::Vector, unit});
    for (const Turn& turn : turns) {
        auto frame = [&](std::shared_ptr<Texture> sprite) {
            DrawCommand cmd;
            cmd.texture = std::move(sprite);
            // Applied from right to left: the sprite's centre moves to the origin, then it is
            // scaled and turned about that centre, and last the centre is placed at (turn.x,
            // turn.y).
            cmd.transform = AffineTransform::translation(turn.x, turn.y) *
                            AffineTransform::rotation(turn.degrees * std::numbers::pi / 180) *
                            AffineTransform::scaling(turn.scale, turn.scale) *
                            AffineTransform::translation(-w / 2.0, -h / 2.0);
            cmd.opacity = turn.opacity;
            cmd.blend = turn.blend;
            cmd.colorize = turn.colorize;
            cmd.color = {250, 120, 30, 200};
            // A new framebuffer for each call keeps one sprite's result from showing under the
            // next.
            Framebuffer fb(frameW, frameH);
            Compositor(1).draw({background, cmd}, fb);
            const uint32_t* out = fb.texture().pixels();
            return std::vector<uint32_t>(out, out + size_t(frameW) * frameH);
        };
        for (auto [path, unit] : units) {
            setSamplerPath(path);
            setVectorUnit(unit);
            const std::vector<uint32_t> skipped = frame(skipping), drawn = frame(whole);
            size_t first = 0;
            // Stops at the first differing pixel, or at the size when the frames are equal. An
            // index of 1234 is reported as (34, 6) with a frame 200 wide.
            while (first < drawn.size() && skipped[first] == drawn[first])
                ++first;
            EXPECT_EQ(first, drawn.size())
                << vectorUnitName(unit) << ", turned " << turn.degrees << ": pixel ("
                << first % frameW << ", " << first / frameW << ")";
        }
    }
    setSamplerPath(pathBefore);
    setVectorUnit(unitBefore);
    EXPECT_EQ(whole->liveTiles(), nullptr) << "the reference must have drawn whole rows";
}

// The map follows the pixels: a change marked on the texture makes a new one.
TEST(LiveTiles, ATextureMakesItsMapAgainAfterAChange) {
    Texture texture(64, 64);
    // Held until the end of the test, so the old map stays alive and the new one cannot turn up at
    // the same address and look unchanged.
    const auto before = texture.liveTiles();
    ASSERT_TRUE(before);
    EXPECT_EQ(texture.liveTiles(), before);
    // Pixel i samples at (i, 30), which reads columns i - 1 and i of rows 29 and 30.
    const RowSpan span{texture.pixels(), 64, 64, 0, 30 << 16, 0x10000, 0, 64};
    PixelRun runs[4];
    EXPECT_EQ(liveRuns(span, false, texture.liveBounds(), before.get(), runs, 4), 0);
    // Writing through pixels() is not enough by itself; markChanged() has to follow before the map
    // and box are asked for again.
    texture.pixels()[30 * 64 + 40] = 0xff000000u;
    texture.markChanged();
    const auto after = texture.liveTiles();
    ASSERT_NE(after, before);
    const LiveBounds box = texture.liveBounds();
    EXPECT_EQ(box.x0, 40);
    EXPECT_EQ(box.x1, 40);
    EXPECT_EQ(box.y0, 30);
    EXPECT_EQ(box.y1, 30);
    ASSERT_EQ(liveRuns(span, false, box, after.get(), runs, 4), 1);
    // Texel 40 is read by pixels 40 and 41, so the run must start no later than 40 and end at 42
    // or beyond. It may be wider.
    EXPECT_LE(runs[0].first, 40);
    EXPECT_GE(runs[0].first + runs[0].count, 42);
    EXPECT_EQ(Texture().liveTiles(), nullptr);
}

// A solid texture has no map (rows are drawn whole), and is looked at again only now and then.
TEST(LiveTiles, ASolidTextureHasNoMapUntilItIsLookedAtAgain) {
    Texture texture(32, 32, std::vector<uint32_t>(32 * 32, 0xff336699u));
    EXPECT_EQ(texture.liveTiles(), nullptr);
    // The texture is now wholly clear and would be worth a map, but it has already been found
    // solid.
    std::fill(texture.pixels(), texture.pixels() + 32 * 32, 0u);
    int changes = 0;
    // Asks before each change and stops at the first map, so changes counts the marks it took. The
    // limit of 100 ends the loop if no map ever comes.
    for (; changes < 100 && !texture.liveTiles(); ++changes)
        texture.markChanged();
    // More than one means the map was still withheld after the first mark, which the turned
    // sprites test relies on for its whole-row reference.
    EXPECT_GT(changes, 1);
    EXPECT_LT(changes, 100);
}

} // namespace
} // namespace ck
