// Frames drawn straight into memory the window owns come out as the framebuffer's own, byte for
// byte, however often that memory is replaced.
#include "desktop/Harness.h"
#include "engine/core/Director.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ck {
namespace {

// Plays the main screen once into the framebuffer's own memory, then again into memory owned by a
// pretend window, and compares the pixels. Each run has its own harness with the same scene and
// seed, so a difference can only come from where the frames were drawn. Before each step a
// TargetChoice picks the target. The second test looks at the Director directly: which texture the
// framebuffer uses, and when a change of target marks the whole screen as changed.
constexpr int kFrames = 150;

// Returns a copy, because the next step draws over the same memory.
std::vector<uint32_t> pixelsOf(const Texture& t) {
    return std::vector<uint32_t>(t.pixels(), t.pixels() + size_t(t.width()) * t.height());
}

// What to draw into before frame `k`: the framebuffer's own memory (null), or memory of the
// window's, filled with junk when new as a fresh window surface may be.
using TargetChoice = std::function<std::shared_ptr<Texture>(int k, int w, int h)>;

std::vector<std::vector<uint32_t>> framesOfTheMainScreen(const TargetChoice& choose) {
    GameHarness::Options options;
    options.startScene = "Main_Screen";
    options.draw = true;
    options.seed = 7;
    GameHarness h(options);
    Director& d = Director::instance();
    std::vector<std::vector<uint32_t>> out;
    for (int k = 0; k < kFrames; ++k) {
        d.drawInto(choose(k, d.framebuffer().width(), d.framebuffer().height()));
        h.step();
        // Keeps the tenth frame, the twentieth and so on up to k = 149, which makes 15 of the 150.
        if (k % 10 == 9) out.push_back(pixelsOf(d.framebuffer().texture()));
    }
    return out;
}

// The texture points into `pixels` and does not own them, so the vector must outlive it and must
// not be resized on its own.
struct WindowMemory {
    std::vector<uint32_t> pixels;
    std::shared_ptr<Texture> texture;
    // Assigning the same size again can reuse the vector's storage, so the new texture may cover
    // the old address with its picture wiped out.
    void renew(int w, int h, uint32_t junk) {
        pixels.assign(size_t(w) * h, junk);
        texture = Texture::over(w, h, pixels.data());
    }
};

TEST(DrawIntoWindow, GivesTheBytesOfTheFramebuffersOwnThroughEveryChangeOfMemory) {
    const auto expected = framesOfTheMainScreen([](int, int, int) { return nullptr; });
    ASSERT_EQ(expected.size(), size_t(kFrames / 10));
    ASSERT_NE(expected.front(), expected.back()) << "the screen should move";

    // Declared outside the runs, because the lambdas hold them by reference and the textures point
    // into their pixels.
    WindowMemory a, b;
    struct Case {
        const char* name;
        TargetChoice choose;
    };
    const Case cases[] = {
        {"always the same window memory",
         [&](int k, int w, int h) {
             if (k == 0) a.renew(w, h, 0xff00ff00u);
             return a.texture;
         }},
        {"replaced memory, and a new texture over the very same memory",
         [&](int k, int w, int h) -> std::shared_ptr<Texture> {
             if (k == 0) a.renew(w, h, 0xff123456u);
             if (k == 40) b.renew(w, h, 0x80ff0000u);
             // The address stays the same while the contents turn white, so a redraw limited to
             // what moved would leave white patches.
             if (k == 77) {
                 std::fill(b.pixels.begin(), b.pixels.end(), 0xffffffffu);
                 b.texture = Texture::over(w, h, b.pixels.data());
             }
             return k < 40 ? a.texture : b.texture;
         }},
        {"back and forth with the framebuffer's own memory",
         [&](int k, int w, int h) -> std::shared_ptr<Texture> {
             if (k == 0) a.renew(w, h, 0u);
             // Blocks of 23 frames take turns: 0 to 22 use the window's memory, 23 to 45 the
             // framebuffer's own, and at 46 the window's comes back filled with junk.
             if ((k / 23) % 2 == 1) return nullptr;
             if (k % 23 == 0) a.renew(w, h, 0xdeadbeefu);
             return a.texture;
         }},
        {"memory of another size is not drawn into",
         [&](int k, int w, int h) {
             // One pixel too wide, so the frames must still come from the framebuffer's own
             // memory.
             if (k == 0) a.renew(w + 1, h, 0xff00ff00u);
             return a.texture;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = framesOfTheMainScreen(c.choose);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == expected[i]) << "frame " << (i + 1) * 10 << " differs";
    }
}

TEST(DrawIntoWindow, TheFramebufferIsTheWindowsMemoryOnlyWhileItFits) {
    GameHarness::Options options;
    options.startScene = "Main_Screen";
    options.draw = true;
    GameHarness h(options);
    Director& d = Director::instance();
    const int w = d.framebuffer().width(), h0 = d.framebuffer().height();
    WindowMemory m;
    m.renew(w, h0, 0);
    d.drawInto(m.texture);
    EXPECT_EQ(&d.framebuffer().texture(), m.texture.get());
    h.step();
    EXPECT_TRUE(
        std::memcmp(m.pixels.data(), d.framebuffer().texture().pixels(), m.pixels.size() * 4) == 0);
    bool whole = false;
    // Taking the boxes clears what has piled up, so the next call reports only what the drawInto
    // in between caused.
    d.takeChangedBoxes(whole);
    d.drawInto(m.texture); // the same: nothing to redraw
    d.takeChangedBoxes(whole);
    EXPECT_FALSE(whole);
    d.drawInto(nullptr);
    EXPECT_FALSE(d.framebuffer().texture().isBorrowed());
    EXPECT_EQ(d.framebuffer().width(), w);
    EXPECT_EQ(d.framebuffer().height(), h0);
    // Back in its own memory the framebuffer lacks the latest frames, so everything counts as
    // changed.
    d.takeChangedBoxes(whole);
    EXPECT_TRUE(whole);
    d.drawInto(nullptr); // already its own: kept
    d.takeChangedBoxes(whole);
    EXPECT_FALSE(whole);
}

} // namespace
} // namespace ck
