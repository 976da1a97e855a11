/*
 * Turns rows of RGBA pixels, fetched through a callback, into a PNG held in memory, either a few
 * rows per call or in one go. PngRowEncoder picks a Way when constructed and forwards to it:
 * CompactWay drives libpng, while FastWay hands over to SegmentedPngEncoder. A caller repeats
 * advance until it returns true, checks ok, and then takes the bytes or reads error. libpng calls
 * back into plain functions that reach CompactWay's Sink by pointer.
 */
#include "engine/render/PngFile.h"

#include "engine/render/SegmentedPng.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace ck {

class PngRowEncoder::Way {
public:
    virtual ~Way() = default;
    virtual bool advance(int rows) = 0;
    virtual bool done() const = 0;
    virtual bool ok() const = 0;
    virtual const std::string& error() const = 0;
    virtual std::string takePng() = 0;
};

namespace {

// libpng keeps this struct's address as both its error and its write pointer, so it must not move
// while a write struct exists.
struct Sink {
    std::string bytes;
    std::string message;
};

// Must not return, as libpng requires its error handler to leave by a jump. The text is copied
// first because fail reads it after the jump has landed in step.
void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    sink->message = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->bytes.append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush in memory, but a null flush function would make libpng use its default, which
// takes the write pointer for a FILE*.
void onFlush(png_structp) {}

/// libpng's defaults, row by row; a call of `advance` may stop between any two rows.
class CompactWay final : public PngRowEncoder::Way {
public:
    // A negative width gets an empty line buffer instead of a huge one; libpng then rejects the
    // size at the header, before a row is asked for.
    CompactWay(int width, int height, std::function<void(int y, uint8_t* out)> row)
        : m_width(width), m_height(height), m_row(std::move(row)),
          m_line(size_t(width > 0 ? width : 0) * 4) {}
    ~CompactWay() override {
        if (m_png) png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
    }
    bool advance(int rows) override {
        // Also true after a failure, so loops waiting for true end and a finished encoder never
        // starts a second file.
        if (m_done) return true;
        // Comparing with the rows left avoids overflow for a huge count: at row 16 of 20, asking
        // for 8 stops before 20.
        m_until = rows < m_height - m_next ? m_next + rows : m_height;
        if (!step()) fail();
        return m_done;
    }
    bool done() const override { return m_done; }
    bool ok() const override { return m_ok; }
    const std::string& error() const override { return m_error; }
    std::string takePng() override { return std::move(m_sink.bytes); }

private:
    /// The libpng part alone, so nothing with a destructor lives across its longjmp (each
    /// call sets where an error jumps to, since the last call's frame is gone).
    bool step() {
        if (!m_png) {
            m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &m_sink, onError, onWarning);
            if (!m_png) return false;
            m_info = png_create_info_struct(m_png);
            if (!m_info) return false;
        }
        // Reached again with a nonzero value when onError jumps out of a libpng call below;
        // advance then runs fail.
        if (setjmp(png_jmpbuf(m_png))) return false;
        if (m_next == 0 && !m_started) {
            m_started = true;
            png_set_write_fn(m_png, &m_sink, onWrite, onFlush);
            png_set_IHDR(m_png, m_info, png_uint_32(m_width), png_uint_32(m_height), 8,
                         PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(m_png, m_info);
        }
        // The position is a member, so the next call resumes at the first row not yet written.
        for (; m_next < m_until; ++m_next) {
            m_row(m_next, m_line.data());
            png_write_row(m_png, m_line.data());
        }
        if (m_next < m_height) return true;
        png_write_end(m_png, m_info);
        png_destroy_write_struct(&m_png, &m_info);
        // Cleared so that the destructor does not free the structs again.
        m_png = nullptr;
        m_info = nullptr;
        m_done = m_ok = true;
        return true;
    }
    void fail() {
        if (m_png) png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
        m_png = nullptr;
        m_info = nullptr;
        // No message means onError never ran, as when a struct could not be allocated.
        m_error = m_sink.message.empty() ? "out of memory" : m_sink.message;
        m_sink.bytes.clear();
        m_done = true;
        m_ok = false;
    }

    int m_width, m_height;
    std::function<void(int y, uint8_t* out)> m_row;
    std::vector<uint8_t> m_line;
    Sink m_sink;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_next = 0, m_until = 0; // the next row, and the row this call stops before
    bool m_started = false, m_done = false, m_ok = false;
    std::string m_error;
};

class FastWay final : public PngRowEncoder::Way {
public:
    FastWay(int width, int height, std::function<void(int y, uint8_t* out)> row)
        : m_encoder(width, height, std::move(row)) {}
    bool advance(int rows) override { return m_encoder.advance(rows); }
    bool done() const override { return m_encoder.done(); }
    bool ok() const override { return m_encoder.ok(); }
    const std::string& error() const override { return m_encoder.error(); }
    std::string takePng() override { return m_encoder.takePng(); }

private:
    SegmentedPngEncoder m_encoder;
};

} // namespace

PngRowEncoder::PngRowEncoder(int width, int height, std::function<void(int y, uint8_t* out)> row,
                             PngSpeed speed) {
    if (speed == PngSpeed::Fast)
        m_way = std::make_unique<FastWay>(width, height, std::move(row));
    else
        m_way = std::make_unique<CompactWay>(width, height, std::move(row));
}

// Defined here because deleting the Way needs its full type.
PngRowEncoder::~PngRowEncoder() = default;

bool PngRowEncoder::advance(int rows) {
    // With zero rows CompactWay would make no progress and a caller's loop would never end.
    return m_way->advance(rows < 1 ? 1 : rows);
}
bool PngRowEncoder::done() const {
    return m_way->done();
}
bool PngRowEncoder::ok() const {
    return m_way->ok();
}
const std::string& PngRowEncoder::error() const {
    return m_way->error();
}
std::string PngRowEncoder::takePng() {
    return m_way->takePng();
}

bool encodePngRgba(int width, int height, const std::function<void(int y, uint8_t* out)>& row,
                   PngSpeed speed, std::string& png, std::string& error) {
    if (speed == PngSpeed::Fast) return encodeSegmentedPng(width, height, row, png, error);
    PngRowEncoder encoder(width, height, row, speed);
    while (!encoder.advance(height > 0 ? height : 1)) {
    }
    // Empty after a failure, since fail clears the partial bytes; error is written only in that
    // case.
    png = encoder.takePng();
    if (!encoder.ok()) error = encoder.error();
    return encoder.ok();
}

} // namespace ck
