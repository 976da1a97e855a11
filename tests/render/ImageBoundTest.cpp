// An image is decoded only once its header has shown that it fits: a few hundred bytes that
// claim 20000 × 20000 pixels must cost a few hundred bytes, not gigabytes, and whatever lies
// at an image's name (a device, a FIFO, a huge file) is refused without reading it.
#include "RenderTestSupport.h"

#include "engine/render/ImageHeader.h"
#include "engine/render/Texture.h"
#include "support/Files.h"
#include "support/HostileImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace ck {
namespace {

using test::LogCapture;
using test::TempDir;
namespace fs = std::filesystem;

struct HostileImage {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* why;
};

void realPng(const std::string& path, int w, int h) {
    ASSERT_TRUE(Texture(w, h, std::vector<uint32_t>(size_t(w) * h, 0xff336699u)).savePng(path));
}

const HostileImage kHostileImages[] = {
    {"png_claiming_20000_square",
     [](auto& p) { testsupport::writeFile(p, testsupport::pngClaiming(20000, 20000)); },
     "20000 x 20000 is larger than the game decodes"},
    {"png_claiming_16384_square",
     [](auto& p) { testsupport::writeFile(p, testsupport::pngClaiming(16384, 16384)); },
     "16384 x 16384 is larger"},
    {"png_4096_by_2160_over_the_area",
     [](auto& p) { testsupport::writeFile(p, testsupport::pngClaiming(4096, 2160)); },
     "4096 x 2160 is larger"},
    {"real_png_5000_wide", [](auto& p) { realPng(p, 5000, 4); }, "5000 x 4 is larger"},
    {"jpeg_claiming_60000_square",
     [](auto& p) { testsupport::writeFile(p, testsupport::jpegClaiming(60000, 60000)); },
     "60000 x 60000 is larger"},
    // A JPEG start (no zero byte in it) that SDL_image's own sniffing does not take, with an
    // SVG behind it that SDL_image would rasterise at whatever size the SVG asks: only the
    // JPEG decoder may read it.
    {"jpeg_start_then_svg",
     [](auto& p) {
         testsupport::writeFile(
             p, std::string("\xff\xd8\xff\xc0\x01\x11\x08\x01\x10\x01\x10\x03") +
                    "<svg xmlns='http://www.w3.org/2000/svg' width='6000' height='6000'>"
                    "<rect width='6000' height='6000'/></svg>");
     },
     "cannot be decoded"},
    {"gif", [](auto& p) { testsupport::writeFile(p, "GIF89a\x01\x00\x01\x00\x00\x00\x00;"); },
     "not a PNG or JPEG image"},
    {"png_signature_only", [](auto& p) { testsupport::writeFile(p, "\x89PNG\r\n\x1a\n"); },
     "truncated PNG header"},
    {"link_to_dev_zero", [](auto& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
    {"fifo", [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
    {"sparse_file_over_the_cap",
     [](auto& p) {
         testsupport::writeFile(p, testsupport::pngClaiming(2, 2));
         fs::resize_file(p, kMaxImageFileBytes + 1);
     },
     "more than the 33554432 allowed"},
};

class HostileImageFile : public ::testing::TestWithParam<HostileImage> {};

TEST_P(HostileImageFile, IsRefusedBeforeDecodingWithOneLine) {
    TempDir dir;
    const std::string path = dir.file("Cake_Decoration_Photo.png");
    GetParam().make(path);
    LogCapture log;
    auto texture = Texture::loadFile(path);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->isEmpty());
    EXPECT_EQ(log.count("ASSETS", {"[" + path + "]", GetParam().why}), 1u)
        << "expected the reason: " << GetParam().why;
    EXPECT_EQ(Texture::loadFileQuietly(path), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileImageFile, ::testing::ValuesIn(kHostileImages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageBound, PicturesUpToTheBoundDecode) {
    TempDir dir;
    // The largest asset, and the widest picture the bound takes.
    for (auto [w, h] : {std::pair{1136, 640}, std::pair{4096, 8}}) {
        const std::string path = dir.file("ok.png");
        realPng(path, w, h);
        auto texture = Texture::loadFile(path);
        EXPECT_EQ(texture->width(), w);
        EXPECT_EQ(texture->height(), h);
        EXPECT_EQ(texture->pixel(w - 1, h - 1), 0xff336699u);
    }
}

TEST(ImageBound, TheHeaderIsReadWithoutDecoding) {
    std::string why;
    auto png = peekImageHeader(testsupport::pngClaiming(20000, 30000), why);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->format, ImageHeader::Format::Png);
    EXPECT_EQ(png->width, 20000);
    EXPECT_EQ(png->height, 30000);
    auto jpeg = peekImageHeader(testsupport::jpegClaiming(640, 480), why);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->format, ImageHeader::Format::Jpeg);
    EXPECT_EQ(jpeg->width, 640);
    EXPECT_EQ(jpeg->height, 480);
    EXPECT_FALSE(peekImageHeader(testsupport::jpegClaiming(640, 0), why)) << "height from DNL";
    EXPECT_EQ(imageSizeRefusal(3840, 2160), "");
    EXPECT_EQ(imageSizeRefusal(2160, 3840), "");
    EXPECT_NE(imageSizeRefusal(4097, 1), "");
}

} // namespace
} // namespace ck
