#include "engine/render/ImageHeader.h"

#include <cstring>

namespace ck {
namespace {

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t be16(const unsigned char* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

std::optional<ImageHeader> png(const unsigned char* p, size_t n, std::string& why) {
    // Signature, then the IHDR chunk, which must come first: length 13, type, width, height.
    if (n < 8 + 8 + 13) return why = "truncated PNG header", std::nullopt;
    if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return why = "PNG without an IHDR chunk first", std::nullopt;
    uint32_t w = be32(p + 16), h = be32(p + 20);
    // PNG allows up to 2^31 - 1 on each side; anything near that is refused below anyway.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
        return why = "PNG header with a bad size", std::nullopt;
    return ImageHeader{ImageHeader::Format::Png, int(w), int(h)};
}

bool isStartOfFrame(unsigned char marker) {
    // SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<ImageHeader> jpeg(const unsigned char* p, size_t n, std::string& why) {
    size_t i = 2; // after SOI
    while (i + 4 <= n) {
        if (p[i] != 0xff) return why = "JPEG with a broken marker", std::nullopt;
        unsigned char marker = p[i + 1];
        if (marker == 0xff) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            i += 2; // markers without a length
            continue;
        }
        if (marker == 0xd9 || marker == 0xda)
            return why = "JPEG without a frame header before its data", std::nullopt;
        uint32_t length = be16(p + i + 2);
        if (length < 2) return why = "JPEG with a broken segment length", std::nullopt;
        if (isStartOfFrame(marker)) {
            // length, precision, height, width
            if (i + 2 + 7 > n || length < 7)
                return why = "truncated JPEG frame header", std::nullopt;
            uint32_t h = be16(p + i + 5), w = be16(p + i + 7);
            // A height of 0 is promised by a later DNL marker, which the decoder cannot read.
            if (w == 0 || h == 0) return why = "JPEG frame header with a bad size", std::nullopt;
            return ImageHeader{ImageHeader::Format::Jpeg, int(w), int(h)};
        }
        i += 2 + length;
    }
    return why = "JPEG ends before its frame header", std::nullopt;
}

} // namespace

std::optional<ImageHeader> peekImageHeader(std::string_view bytes, std::string& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 8 && std::memcmp(p, kPng, 8) == 0) return png(p, n, why);
    if (n >= 3 && p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff) return jpeg(p, n, why);
    why = n == 0 ? "empty file" : "not a PNG or JPEG image";
    return std::nullopt;
}

std::string imageSizeRefusal(int width, int height) {
    if (width <= 0 || height <= 0) return "no pixels";
    if (width > kMaxImageSide || height > kMaxImageSide ||
        int64_t(width) * height > kMaxImagePixels)
        return std::to_string(width) + " x " + std::to_string(height) +
               " is larger than the game decodes (at most " + std::to_string(kMaxImageSide) +
               " on a side and " + std::to_string(kMaxImagePixels) + " pixels)";
    return {};
}

} // namespace ck
