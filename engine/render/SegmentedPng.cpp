#include "engine/render/SegmentedPng.h"

#include "engine/platform/WorkerThreads.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace ck {

// No chunk of image data longer than this; readers take any number of them.
constexpr size_t kMaxChunk = size_t(1) << 24;

/// One run of rows deflated into a stream of its own, a few rows at a time or all at once: the
/// bytes are the same either way.
class SegmentedPngEncoder::Segment {
public:
    Segment(int firstRow, int endRow, bool last) : m_next(firstRow), m_end(endRow), m_last(last) {}
    ~Segment() {
        if (m_open) deflateEnd(&m_z);
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    /// Deflates up to `rows` more rows, taking what it used off `rows` (and ends the stream
    /// after its last row); true when done.
    bool advance(int width, int& rows, const std::function<void(int y, uint8_t* out)>& row) {
        if (m_done) return true;
        if (!m_open && !open(width)) return finish(false);
        bool ok = true;
        for (; rows > 0 && m_next < m_end && ok; --rows, ++m_next) {
            row(m_next, m_line.data() + 1);
            adler = adler32(adler, m_line.data(), uInt(m_line.size()));
            length += m_line.size();
            m_z.next_in = m_line.data();
            m_z.avail_in = uInt(m_line.size());
            ok = run(Z_NO_FLUSH) && m_z.avail_in == 0;
        }
        if (!ok) return finish(false);
        if (m_next < m_end) return false;
        return finish(run(m_last ? Z_FINISH : Z_SYNC_FLUSH));
    }
    bool ok() const { return m_ok; }

    std::string deflated; // raw deflate, ended by a sync flush or, for the last, the final block
    uLong adler = 1;
    size_t length = 0; // uncompressed bytes, filter bytes included

private:
    bool open(int width) {
        if (deflateInit2(&m_z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
        m_open = true;
        const size_t rowBytes = size_t(width) * 4 + 1;
        m_line.assign(rowBytes, 0); // byte 0 stays 0: the row is not filtered
        deflated.resize(deflateBound(&m_z, uLong(rowBytes * size_t(m_end - m_next))) + 64);
        return true;
    }
    bool run(int flush) {
        do {
            if (m_used == deflated.size()) deflated.resize(deflated.size() * 2 + 4096);
            m_z.next_out = reinterpret_cast<Bytef*>(deflated.data() + m_used);
            m_z.avail_out = uInt(std::min<size_t>(deflated.size() - m_used, UINT32_MAX));
            const uInt before = m_z.avail_out;
            int status = deflate(&m_z, flush);
            m_used += before - m_z.avail_out;
            if (status == Z_STREAM_ERROR) return false;
            if (flush == Z_FINISH && status == Z_STREAM_END) return true;
        } while (m_z.avail_out == 0 || (flush == Z_FINISH));
        return true;
    }
    bool finish(bool ok) {
        if (m_open) deflateEnd(&m_z);
        m_open = false;
        deflated.resize(m_used);
        m_ok = ok;
        m_done = true;
        return true;
    }

    z_stream m_z{};
    std::vector<uint8_t> m_line;
    size_t m_used = 0;
    int m_next, m_end;
    bool m_last;
    bool m_open = false, m_done = false, m_ok = false;
};

namespace {

// Most significant byte first, as PNG and the zlib trailer need: 0x01020304 becomes 01 02 03 04.
void put32(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

// The length counts the data alone, while the CRC covers type and data; hence `start` is taken
// after the length is written.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(4 + data.size()));
    put32(out, uint32_t(crc));
}

} // namespace

SegmentedPngEncoder::SegmentedPngEncoder(int width, int height,
                                         std::function<void(int y, uint8_t* out)> row)
    : m_width(width), m_height(height), m_row(std::move(row)) {
    // Whole rows must fit deflate's 32-bit counters and a row's bytes a size.
    if (width <= 0 || height <= 0 || size_t(width) > (UINT32_MAX - 1) / 4) {
        m_error = "invalid image size " + std::to_string(width) + " x " + std::to_string(height);
        m_done = true;
        return;
    }
    const int count = std::clamp(height / kMinRowsPerPngSegment, 1, kPngSegments);
    for (int s = 0; s < count; ++s)
        m_segments.push_back(std::make_unique<Segment>(int(int64_t(height) * s / count),
                                                       int(int64_t(height) * (s + 1) / count),
                                                       s == count - 1));
}

SegmentedPngEncoder::~SegmentedPngEncoder() = default;

bool SegmentedPngEncoder::advance(int rows) {
    while (!m_done && rows > 0) {
        if (!m_segments[m_current]->advance(m_width, rows, m_row)) return false;
        if (++m_current == m_segments.size()) assemble();
    }
    return m_done;
}

void SegmentedPngEncoder::encodeOnThreads() {
    if (m_done) return;
    std::vector<std::thread> helpers;
    auto whole = [this](Segment& seg) {
        int rows = m_height;
        seg.advance(m_width, rows, m_row);
    };
    for (size_t s = 1; s < m_segments.size(); ++s) {
        Segment& seg = *m_segments[s];
        if constexpr (!kWorkerThreads) {
            whole(seg);
            continue;
        }
        try {
            helpers.emplace_back([&whole, &seg] { whole(seg); });
        } catch (const std::system_error&) {
            whole(seg); // no thread to spare: this one does it
        }
    }
    whole(*m_segments[0]);
    for (std::thread& t : helpers)
        t.join();
    assemble();
}

void SegmentedPngEncoder::assemble() {
    m_done = true;
    uLong adler = m_segments[0]->adler;
    for (const auto& seg : m_segments) {
        if (!seg->ok()) {
            m_error = "out of memory";
            return;
        }
        if (seg != m_segments[0]) adler = adler32_combine(adler, seg->adler, z_off_t(seg->length));
    }

    m_png.assign("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, uint32_t(m_width));
    put32(header, uint32_t(m_height));
    header +=
        std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(m_png, "IHDR", header);
    // zlib's header for a 32 KiB window at the fastest level, the runs, then the checksum.
    std::string data("\x78\x01", 2);
    for (const auto& seg : m_segments) {
        data += seg->deflated;
        std::string().swap(seg->deflated);
    }
    put32(data, uint32_t(adler));
    for (size_t at = 0; at < data.size(); at += kMaxChunk)
        chunk(m_png, "IDAT", data.substr(at, kMaxChunk));
    chunk(m_png, "IEND", {});
    m_ok = true;
}

bool encodeSegmentedPng(int width, int height, const std::function<void(int y, uint8_t* out)>& row,
                        std::string& png, std::string& error) {
    SegmentedPngEncoder encoder(width, height, row);
    encoder.encodeOnThreads();
    png = encoder.takePng();
    error = encoder.error();
    return encoder.ok();
}

} // namespace ck
