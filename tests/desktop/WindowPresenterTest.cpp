/*
 * Checks how a present mode is parsed, how a renderer name is judged to be a CPU rasteriser, and
 * which pixels the software path puts in a window. The first two are plain tables of inputs and
 * expected answers. The last draws a 16 by 10 texture through a presenter and reads the window
 * surface back, each present building on what the one before left there.
 */
#include "desktop/WindowPresenter.h"
#include "desktop/PresentMode.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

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
        // Preset so that the rejected names also prove a failed parse leaves the caller's mode as
        // it was.
        PresentMode mode = PresentMode::Accelerated;
        EXPECT_EQ(parsePresentMode(c.text, mode), c.ok) << c.text;
        EXPECT_EQ(mode, c.mode) << c.text;
    }
}

TEST(PresentMode, KnowsMesasCpuRasterisers) {
    // The upper-case entry and the one with a version suffix require a match that ignores case and
    // looks inside the name.
    for (const char* name :
         {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "LLVMPIPE"})
        EXPECT_TRUE(isSoftwareRasteriser(name)) << name;
    for (const char* name : {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                             "NVIDIA GeForce RTX 3060/PCIe/SSE2", "AMD Radeon RX 6600 (radeonsi)"})
        EXPECT_FALSE(isSoftwareRasteriser(name)) << name;
}

// SDL's dummy video driver has a window surface in memory, so what reaches the window can be
// read back.
class SoftwarePresent : public testing::Test {
protected:
    void SetUp() override {
        // Must come before the init below, which is when SDL picks its video driver.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 16, 10, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // The presenter was made on this window, so it goes first. The window may still be null,
        // since TearDown runs even after a failed assertion in SetUp.
        presenter.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    uint32_t shown(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        // Rows are stepped by pitch, in bytes, because they may be padded. The mask drops the top
        // byte, so 0xff102030 reads as 0x102030.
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
    // The rectangle covers x 4 to 5 and y 3 to 4, so (12, 8) keeps its old colour in the window.
    presenter->present(frame, {PixelRect{4, 3, 2, 2}}, false);
    EXPECT_EQ(shown(4, 3), 0xa0b0c0u);
    EXPECT_EQ(shown(12, 8), 0x102030u);
    EXPECT_EQ(shown(5, 4), 0x102030u);
    presenter->present(frame, {}, false); // nothing changed: nothing is sent
    EXPECT_EQ(shown(12, 8), 0x102030u);
}

} // namespace
} // namespace ck
