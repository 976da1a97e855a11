#pragma once
// Image files that lie about themselves: a few hundred bytes whose header claims a picture of
// gigabytes. Enough for a reader that trusts the header; no decoder gets past it anyway.
#include <cstdint>
#include <string>

namespace testsupport {

inline std::string bigEndian32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

/// A PNG signature and IHDR chunk claiming `width` × `height` RGBA, an empty IDAT and IEND.
inline std::string pngClaiming(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += bigEndian32(13) + "IHDR" + bigEndian32(width) + bigEndian32(height);
    png += std::string("\x08\x06\x00\x00\x00", 5) + bigEndian32(0);
    png += bigEndian32(0) + "IDAT" + bigEndian32(0);
    png += bigEndian32(0) + "IEND" + bigEndian32(0xae426082);
    return png;
}

/// A baseline JPEG start: SOI, then a frame header claiming `width` × `height`, then EOI.
inline std::string jpegClaiming(uint16_t width, uint16_t height) {
    std::string jpg = "\xff\xd8\xff\xc0";
    jpg += std::string("\x00\x0b\x08", 3);
    jpg += {char(height >> 8), char(height), char(width >> 8), char(width)};
    jpg += std::string("\x01\x01\x11\x00\xff\xd9", 6);
    return jpg;
}

} // namespace testsupport
