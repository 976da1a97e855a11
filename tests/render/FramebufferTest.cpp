/*
 * Checks that clearing stores premultiplied pixels.
 */
#include "engine/render/Framebuffer.h"

#include <gtest/gtest.h>

namespace ck {
namespace {

TEST(Framebuffer, ClearStoresThePremultipliedColourEverywhere) {
    Framebuffer fb(5, 3);
    fb.clear({255, 128, 0, 128});
    // Alpha 128 takes red 255 to 0x80 and green 128 to 128 * 128 / 255, about 64 (0x40).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(fb.texture().pixel(x, y), 0x80804000u);
    fb.clear({10, 20, 30, 0});
    EXPECT_EQ(fb.texture().pixel(4, 2), 0u);
}

} // namespace
} // namespace ck
