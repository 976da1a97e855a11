/*
 * Encodes RGBA rows into a PNG held in a string. The fast setting is handed whole to
 * encodeSegmentedPng; otherwise libpng pulls one row at a time and its callbacks append the output
 * through a Sink. A libpng error jumps back into encode, so the row buffer belongs to
 * encodePngRgba, outside the jump.
 */
#include "engine/render/PngFile.h"

#include "engine/render/SegmentedPng.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace ck {
namespace {

struct Sink {
    std::string* bytes = nullptr;
    bool failed = false;
    std::string message;
};

void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    sink->message = message;
    // libpng does not allow an error handler to return, so the message is stored first and control
    // jumps to the setjmp in encode.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->failed) return;
    sink->bytes->append(reinterpret_cast<const char*>(data), length);
}

void onFlush(png_structp) {}

/// The libpng part alone, so nothing with a destructor lives across its longjmp.
bool encode(Sink& sink, int width, int height, const std::function<void(int y, uint8_t* out)>& row,
            std::vector<uint8_t>& line) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    if (!png) {
        sink.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Reached again, with a nonzero result, when onError jumps. A null info short-circuits before
    // setjmp and shares the same cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (sink.message.empty()) sink.message = "out of memory";
        return false;
    }
    png_set_write_fn(png, &sink, onWrite, onFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height && !sink.failed; ++y) {
        row(y, line.data());
        png_write_row(png, line.data());
    }
    if (!sink.failed) png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !sink.failed;
}

} // namespace

bool encodePngRgba(int width, int height, const std::function<void(int y, uint8_t* out)>& row,
                   PngSpeed speed, std::string& png, std::string& error) {
    if (speed == PngSpeed::Fast) return encodeSegmentedPng(width, height, row, png, error);
    Sink sink;
    png.clear();
    sink.bytes = &png;
    // Four bytes a pixel, reused for each row.
    std::vector<uint8_t> line(size_t(width) * 4);
    bool ok = encode(sink, width, height, row, line);
    if (!ok) error = sink.message.empty() ? "cannot be encoded" : sink.message;
    return ok;
}

} // namespace ck
