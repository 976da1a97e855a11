/*
 * Checks how frames reach a window when pixels are drawn by the CPU, by reading the window's
 * surface back from memory. The fixture opens a 16 by 10 window on SDL's dummy driver, each of its
 * tests creates a presenter over it, and frames go in through present with a list of changed
 * rectangles and a flag for a whole redraw. The stretching code is also run on plain surfaces,
 * with SDL's own scaled blit as the reference. Random content comes from fixed seeds, so a failure
 * repeats. Small tests of mode names, renderer names and the default frame target need no window.
 */
#include "desktop/WindowPresenter.h"
#include "desktop/PresentMode.h"
#include "desktop/WindowPresenterStretch.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace ck {
namespace {

TEST(PresentMode, ParsesTheThreeNamesOnly) {
    struct Case {
        const char* text;
        bool ok;
        PresentMode mode;
    };
    for (const Case& c :
         {Case{"auto", true, PresentMode::Auto}, Case{"software", true, PresentMode::Software},
          Case{"accelerated", true, PresentMode::Accelerated},
          Case{"Software", false, PresentMode::Accelerated},
          Case{"", false, PresentMode::Accelerated},
          Case{"gpu", false, PresentMode::Accelerated}}) {
        // Starts as Accelerated so that a rejected name can be seen to leave the caller's value
        // alone. The rejected "Software" shows that case matters.
        PresentMode mode = PresentMode::Accelerated;
        EXPECT_EQ(parsePresentMode(c.text, mode), c.ok) << c.text;
        EXPECT_EQ(mode, c.mode) << c.text;
    }
}

TEST(PresentMode, KnowsMesasCpuRasterisers) {
    for (const char* name :
         {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "LLVMPIPE"})
        EXPECT_TRUE(isSoftwareRasteriser(name)) << name;
    // An empty name counts as no software rasteriser, while the list above shows that a name
    // matches inside a longer string and in capitals.
    for (const char* name : {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                             "NVIDIA GeForce RTX 3060/PCIe/SSE2", "AMD Radeon RX 6600 (radeonsi)"})
        EXPECT_FALSE(isSoftwareRasteriser(name)) << name;
}

// SDL's dummy video driver has a window surface in memory, so what reaches the window can be
// read back.
class SoftwarePresent : public testing::Test {
protected:
    void SetUp() override {
        // Must be set before SDL's video starts, because SDL picks its driver during that call.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 16, 10, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    // GoogleTest runs this even after a fatal failure in SetUp, hence the null check. The
    // presenter goes first because it was created over the window, and the window goes before the
    // video subsystem it belongs to.
    void TearDown() override {
        presenter.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The pitch is in bytes and may be more than 16 * 4, so the row offset is added to a byte
    // pointer before the cast. The mask drops the top byte: a frame pixel 0xff102030 is compared
    // as 0x102030.
    uint32_t shown(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                  y * s->pitch + x * 4) &
               0x00ffffffu;
    }
    SDL_Window* window = nullptr;
    std::unique_ptr<WindowPresenter> presenter;
};

TEST_F(SoftwarePresent, CopiesTheWholeFrameThenOnlyTheChangedRectangles) {
    std::string error;
    presenter = WindowPresenter::create(window, PresentMode::Software, error);
    ASSERT_NE(presenter, nullptr) << error;
    EXPECT_STREQ(presenter->pathName(), "software");
    int w = 0, h = 0;
    presenter->outputSize(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 10);

    Texture frame(16, 10, std::vector<uint32_t>(160, 0xff102030u));
    presenter->present(frame, {}, true);
    EXPECT_EQ(shown(0, 0), 0x102030u);
    EXPECT_EQ(shown(15, 9), 0x102030u);

    // Two pixels change but only one rectangle is named: only that one reaches the window.
    frame.pixels()[3 * 16 + 4] = 0xffa0b0c0u;
    frame.pixels()[8 * 16 + 12] = 0xff405060u;
    // The rectangle covers x 4 to 5 and y 3 to 4. The changed pixel (4, 3) lies inside it and (12,
    // 8) outside; (5, 4) is inside but was not altered, so it keeps its colour.
    presenter->present(frame, {PixelRect{4, 3, 2, 2}}, false);
    EXPECT_EQ(shown(4, 3), 0xa0b0c0u);
    EXPECT_EQ(shown(12, 8), 0x102030u);
    EXPECT_EQ(shown(5, 4), 0x102030u);
    // Frame and window still differ at (12, 8), so an empty list with the flag off must not be
    // taken as a request for the whole frame.
    presenter->present(frame, {}, false); // nothing changed: nothing is sent
    EXPECT_EQ(shown(12, 8), 0x102030u);

    // Rectangles named with only some of their pixels changed: the window ends as the frame.
    std::mt19937 random(3);
    // The change withheld at (12, 8) reaches the window only once a rectangle covers it, so the
    // comparison at the end also relies on the rounds drawn from this seed doing so. Changing the
    // seed or the number of rounds can break that.
    for (int round = 0; round < 40; ++round) {
        const int x = int(random() % 16), y = int(random() % 10);
        // Sizes are at least 1 and end at the frame's edge: x = 15 leaves 16 - 15 = 1, so the
        // width can only be 1.
        const int rw = 1 + int(random() % uint32_t(16 - x)),
                  rh = 1 + int(random() % uint32_t(10 - y));
        for (int k = 0; k < 3; ++k)
            frame.pixels()[size_t(y + int(random() % uint32_t(rh))) * 16 + x +
                           int(random() % uint32_t(rw))] = 0xff000000u | (random() & 0xffffffu);
        presenter->present(frame, {PixelRect{x, y, rw, rh}}, false);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(shown(x, y), frame.pixel(x, y) & 0xffffffu) << x << "," << y;
}

// SDL's own stretch of `frame` into a new surface of `w` × `h` in `format`, all 32 bits a pixel.
std::vector<uint32_t> sdlStretched(const Texture& frame, int w, int h, uint32_t format) {
    // This surface wraps the frame's own pixels without copying them, so the frame must outlive
    // it, and freeing it leaves the pixels alone. The const_cast holds because the surface is only
    // a source here.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(frame.pixels()), frame.width(), frame.height(), 32, frame.width() * 4,
        SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    // SDL gives a surface with an alpha channel blending by default, which would mix the random
    // alpha into the result instead of copying the pixels.
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(from, nullptr, to, nullptr);
    std::vector<uint32_t> out(size_t(w) * h);
    // Copied row by row because the surface's pitch may include padding, while the vector is
    // packed at w pixels a row.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + size_t(y) * w, static_cast<uint8_t*>(to->pixels) + y * to->pitch,
                    size_t(w) * 4);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return out;
}

std::vector<uint32_t> surfacePixels(const SDL_Surface* s) {
    std::vector<uint32_t> out(size_t(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + size_t(y) * s->w,
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    return out;
}

// Random pixels, alpha too: what SDL makes of the alpha byte must be matched as well.
void scribble(Texture& frame, std::mt19937& random, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            frame.pixels()[size_t(j) * frame.width() + i] = uint32_t(random());
}

// Whole frames and changed rectangles alone come out as SDL's stretch of the whole frame, every
// byte, for sizes that double, stretch unevenly and shrink, in both 32-bit window formats.
TEST(FrameStretch, GivesSdlsStretchOfTheWholeFrameFromTheChangedRectanglesAlone) {
    struct Case {
        int frameW, frameH, windowW, windowH;
    };
    // RGB888 has an unused top byte where ARGB8888 has alpha. Since whole 32-bit values are
    // compared, that byte has to match SDL's too.
    for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (const Case& c :
             {Case{64, 36, 128, 72}, Case{48, 27, 64, 36}, Case{37, 23, 101, 59},
              Case{40, 30, 41, 31}, Case{60, 34, 30, 17}, Case{1, 1, 9, 5}, Case{37, 20, 74, 40}}) {
            SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << " to " << c.windowW
                                            << "x" << c.windowH << " format " << format);
            std::mt19937 random(uint32_t(c.windowW * 131 + c.windowH));
            Texture frame(c.frameW, c.frameH);
            scribble(frame, random, 0, 0, c.frameW, c.frameH);
            SDL_Surface* window =
                SDL_CreateRGBSurfaceWithFormat(0, c.windowW, c.windowH, 32, format);
            ASSERT_NE(window, nullptr) << SDL_GetError();
            FrameStretch stretch;
            // Fitting comes before any stretching; the same object and surface then serve every
            // call of this case.
            ASSERT_TRUE(stretch.fit(c.frameW, c.frameH, *window));
            SDL_Rect all = stretch.stretch(frame, 0, 0, c.frameW, c.frameH, *window);
            EXPECT_EQ(all.w, c.windowW);
            EXPECT_EQ(all.h, c.windowH);
            EXPECT_EQ(surfacePixels(window), sdlStretched(frame, c.windowW, c.windowH, format));

            // The window is compared only after all the rounds, so an output pixel missed at a
            // rectangle's edge stays stale and shows up unless a later round covers it.
            for (int round = 0; round < 20; ++round) {
                int x = int(random() % uint32_t(c.frameW)), y = int(random() % uint32_t(c.frameH));
                int w = 1 + int(random() % uint32_t(c.frameW - x));
                int h = 1 + int(random() % uint32_t(c.frameH - y));
                scribble(frame, random, x, y, w, h);
                SDL_Rect r = stretch.stretch(frame, x, y, w, h, *window);
                EXPECT_LE(r.x + r.w, c.windowW);
                EXPECT_LE(r.y + r.h, c.windowH);
            }
            EXPECT_EQ(surfacePixels(window), sdlStretched(frame, c.windowW, c.windowH, format));
            SDL_FreeSurface(window);
        }
    }
}

TEST_F(SoftwarePresent, AWindowLargerThanTheFrameShowsSdlsStretch) {
    std::string error;
    presenter = WindowPresenter::create(window, PresentMode::Software, error);
    ASSERT_NE(presenter, nullptr) << error;
    Texture frame(8, 5);
    std::mt19937 random(5);
    scribble(frame, random, 0, 0, 8, 5);
    presenter->present(frame, {}, true);
    scribble(frame, random, 2, 1, 3, 2);
    presenter->present(frame, {PixelRect{2, 1, 3, 2}}, false);
    // The reference is made in the window's own format so that the channels line up; only the
    // colour bits are then compared.
    const SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<uint32_t> shownNow = surfacePixels(s);
    std::vector<uint32_t> expected = sdlStretched(frame, 16, 10, s->format->format);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(shownNow[i] & 0x00ffffffu, expected[i] & 0x00ffffffu) << "pixel " << i;
}

// A frame of the window's size is drawn straight into the window's surface, which keeps it.
TEST_F(SoftwarePresent, AFrameOfTheWindowsSizeIsDrawnIntoTheSurfaceItself) {
    std::string error;
    presenter = WindowPresenter::create(window, PresentMode::Software, error);
    ASSERT_NE(presenter, nullptr) << error;
    EXPECT_EQ(presenter->frameTarget(8, 5), nullptr) << "another size is presented by copy";
    std::shared_ptr<Texture> target = presenter->frameTarget(16, 10);
    ASSERT_NE(target, nullptr);
    const SDL_Surface* s = SDL_GetWindowSurface(window);
    EXPECT_EQ(static_cast<const void*>(target->pixels()), s->pixels);
    EXPECT_TRUE(target->isBorrowed());
    EXPECT_EQ(target->sharedPixels(), nullptr);
    EXPECT_EQ(presenter->frameTarget(16, 10), target) << "the same surface, the same target";

    std::mt19937 random(11);
    for (int round = 0; round < 5; ++round) {
        scribble(*target, random, round, round, 3, 2);
        // Only the first round asks for a whole redraw. The last rectangle, at (4, 4), ends at x 6
        // and y 5, well inside the frame.
        presenter->present(*target, {PixelRect{round, round, 3, 2}}, round == 0);
    }
    // A copy is needed because the target and the surface share memory: without it, the check
    // after the next present would compare the pixels with themselves.
    std::vector<uint32_t> drawn(target->pixels(), target->pixels() + 160);
    EXPECT_EQ(surfacePixels(s), drawn) << "every byte, alpha too";
    presenter->present(*target, {}, true); // exposed: shown again as it is
    EXPECT_EQ(surfacePixels(SDL_GetWindowSurface(window)), drawn);

    // A surface SDL replaces (a resize) takes the frame in it along: never shown from the old
    // memory; the next target is over the new surface, and a forgotten one is made anew.
    presenter->forgetFrameTarget();
    // In SDL 2 a resize invalidates the window's surface, so from here on neither `s` nor the
    // pixels of `target` may be read by the test.
    SDL_SetWindowSize(window, 20, 12);
    presenter->present(*target, {}, true);
    EXPECT_EQ(presenter->frameTarget(16, 10), nullptr);
    std::shared_ptr<Texture> again = presenter->frameTarget(20, 12);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, target);
    EXPECT_EQ(static_cast<const void*>(again->pixels()), SDL_GetWindowSurface(window)->pixels);
    presenter->forgetFrameTarget();
    std::shared_ptr<Texture> renewed = presenter->frameTarget(20, 12);
    // `again` is still held, so the new target cannot happen to be allocated at its address, which
    // keeps this comparison meaningful.
    EXPECT_NE(renewed, again) << "forgotten: a new target even over the same memory";
    EXPECT_EQ(renewed->pixels(), again->pixels());
}

// The local class overrides three methods but not frameTarget, so the base class answers. The size
// asked for equals the 4 by 4 it reports, so a null result cannot come from a mismatch in size.
TEST(FrameTarget, OtherPresentersHaveNone) {
    class Plain : public WindowPresenter {
    public:
        void outputSize(int& width, int& height) override { width = height = 4; }
        void present(const Texture&, const std::vector<PixelRect>&, bool) override {}
        const char* pathName() const override { return "plain"; }
    } plain;
    EXPECT_EQ(plain.frameTarget(4, 4), nullptr);
}

} // namespace
} // namespace ck
