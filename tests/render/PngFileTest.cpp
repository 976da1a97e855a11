#include "engine/render/PngFile.h"
#include "engine/render/SegmentedPng.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace ck {
namespace {

// Rows with every byte value, some runs and some noise, so deflate has both to do.
std::vector<uint8_t> picture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    uint32_t noise = 12345;
    for (size_t i = 0; i < px.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        px[i] = (i / 4) % 7 < 3 ? uint8_t(i / 64) : uint8_t(noise >> 16);
    }
    return px;
}

std::string encoded(int w, int h, const std::vector<uint8_t>& px, PngSpeed speed) {
    std::string png, error;
    bool ok = encodePngRgba(
        w, h,
        [&](int y, uint8_t* out) {
            std::copy_n(px.data() + size_t(y) * w * 4, size_t(w) * 4, out);
        },
        speed, png, error);
    EXPECT_TRUE(ok) << error;
    return png;
}

// libpng's own reader: it checks every chunk's CRC and the zlib stream's checksum.
std::vector<uint8_t> decoded(const std::string& png, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
        return {};
    }
    w = int(image.width), h = int(image.height);
    return px;
}

TEST(PngFile, FastFilesDecodeToTheSamePixelsAtEverySegmentCount) {
    struct Case {
        int w, h;
    };
    // One row; fewer rows than one segment needs; exactly two, three and four segments; rows
    // that do not divide evenly; the photo's size.
    const Case cases[] = {{1, 1},    {7, 3},    {5, 31},  {3, 64},    {9, 96},
                          {33, 129}, {2, 1000}, {300, 7}, {1136, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::vector<uint8_t> px = picture(c.w, c.h);
        std::string fast = encoded(c.w, c.h, px, PngSpeed::Fast);
        int w = 0, h = 0;
        EXPECT_EQ(decoded(fast, w, h), px);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // The same pixels give the same bytes, whichever thread finished first.
        EXPECT_EQ(encoded(c.w, c.h, px, PngSpeed::Fast), fast);
        EXPECT_EQ(decoded(encoded(c.w, c.h, px, PngSpeed::Compact), w, h), px);
    }
}

// Spread over frames a few rows at a time, a picture gives the bytes it gives at once (the
// photo's bytes are compared with the desktop's).
TEST(PngFile, EncodedAFewRowsAtATimeGivesTheSameBytes) {
    struct Case {
        int w, h;
    };
    const Case cases[] = {{1, 1}, {7, 3}, {5, 31}, {9, 96}, {33, 129}, {1136, 640}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> px = picture(c.w, c.h);
        auto row = [&](int y, uint8_t* out) {
            std::copy_n(px.data() + size_t(y) * c.w * 4, size_t(c.w) * 4, out);
        };
        for (PngSpeed speed : {PngSpeed::Fast, PngSpeed::Compact}) {
            const std::string whole = encoded(c.w, c.h, px, speed);
            for (int rows : {1, 7, 32, 1000}) {
                SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " +
                             std::to_string(rows) + " rows a call, " +
                             (speed == PngSpeed::Fast ? "fast" : "compact"));
                PngRowEncoder encoder(c.w, c.h, row, speed);
                int calls = 1;
                while (!encoder.advance(rows))
                    ++calls;
                EXPECT_TRUE(encoder.done());
                ASSERT_TRUE(encoder.ok()) << encoder.error();
                EXPECT_EQ(encoder.takePng(), whole);
                // Each call does its share and no more: the work really is spread.
                EXPECT_GE(calls, (c.h + rows - 1) / rows);
                EXPECT_LE(calls, (c.h + rows - 1) / rows + 1);
            }
        }
    }
}

TEST(PngFile, EncodedAFewRowsAtATimeABadSizeFailsOnTheFirstCall) {
    for (PngSpeed speed : {PngSpeed::Fast, PngSpeed::Compact})
        for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}}) {
            PngRowEncoder encoder(
                w, h, [](int, uint8_t*) {}, speed);
            EXPECT_TRUE(encoder.advance(1)) << w << " x " << h;
            EXPECT_FALSE(encoder.ok());
            EXPECT_FALSE(encoder.error().empty());
            EXPECT_TRUE(encoder.takePng().empty());
        }
}

TEST(PngFile, FastRejectsSizesAPngCannotHold) {
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {1 << 30, 1}}) {
        std::string png = "stale", error;
        bool ok = encodePngRgba(
            w, h, [](int, uint8_t*) {}, PngSpeed::Fast, png, error);
        EXPECT_FALSE(ok) << w << " x " << h;
        EXPECT_TRUE(png.empty());
        EXPECT_NE(error.find("invalid image size"), std::string::npos) << error;
    }
}

} // namespace
} // namespace ck
