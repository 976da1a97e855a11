#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ck {

/// How a PNG is compressed; the pixels are the same either way.
enum class PngSpeed {
    /// libpng's defaults (the files SDL_image writes, byte for byte): screenshots.
    Compact,
    /// Deflate's fastest level without row filters, rows compressed on several threads at
    /// once (SegmentedPng.h): files about a tenth larger. For a picture the game waits for
    /// (the photo the end scene shows).
    Fast,
};

/// Encodes an 8-bit RGBA PNG into `png`, one row at a time from `row(y, out)` (width * 4
/// bytes, top row first; with `Fast`, called from several threads at once for different rows).
/// False with `error` set when it cannot be encoded. The caller writes the bytes whole (a file is
/// never left half written).
bool encodePngRgba(int width, int height, const std::function<void(int y, uint8_t* out)>& row,
                   PngSpeed speed, std::string& png, std::string& error);

/// The same encoding a few rows at a time, on the calling thread, so it can be spread over
/// frames: the bytes are those `encodePngRgba` gives. `row` must stay valid until done.
class PngRowEncoder {
public:
    PngRowEncoder(int width, int height, std::function<void(int y, uint8_t* out)> row,
                  PngSpeed speed);
    ~PngRowEncoder();
    PngRowEncoder(const PngRowEncoder&) = delete;
    PngRowEncoder& operator=(const PngRowEncoder&) = delete;

    /// Encodes up to `rows` more rows (at least one); true when the picture is done.
    bool advance(int rows);
    bool done() const;
    /// Done and encoded; else `error` says why not (once done).
    bool ok() const;
    const std::string& error() const;
    /// The file's bytes, once done.
    std::string takePng();

    class Way; // how one speed is encoded

private:
    std::unique_ptr<Way> m_way;
};

} // namespace ck
