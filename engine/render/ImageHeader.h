#pragma once
#include "engine/platform/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ck {

/// What an image file says about itself before any pixel is decoded: its format and size.
/// Every asset is a PNG; JPEG is read too. Decoding costs 4 bytes a pixel (twice, while the
/// decoder's surface is converted), so the size is checked here, on a few header bytes.
struct ImageHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    int width = 0;
    int height = 0;
    const char* formatName() const { return format == Format::Png ? "PNG" : "JPEG"; }
};

/// The largest image the game decodes. The largest asset is 1136 × 640 (the design size) and
/// the frame is at most 1920 × 1080; twice that frame on each side, 3840 × 2160 (8.3 million
/// pixels, 33 MB decoded), is more than any picture the game can show, and either side may
/// reach 4096 as long as the area stays within that.
constexpr int kMaxImageSide = 4096;
constexpr int64_t kMaxImagePixels = int64_t(3840) * 2160;
/// An image file larger than this is refused unread (the largest asset is a few hundred kB).
constexpr size_t kMaxImageFileBytes = inputFileCap(InputKind::Image);

/// Reads the format and size from the first bytes of a file (the PNG IHDR chunk; for JPEG the
/// first start-of-frame marker). Empty, with `why`, for anything else or a broken header.
std::optional<ImageHeader> peekImageHeader(std::string_view bytes, std::string& why);

/// Empty when the size may be decoded, else why not.
std::string imageSizeRefusal(int width, int height);

} // namespace ck
