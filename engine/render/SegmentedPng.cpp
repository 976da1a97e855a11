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
namespace {

// No chunk of image data longer than this; readers take any number of them.
constexpr size_t kMaxChunk = size_t(1) << 24;

struct Segment {
    int firstRow = 0, endRow = 0;
    std::string deflated; // raw deflate, ended by a sync flush or, for the last, the final block
    uLong adler = 1;
    size_t length = 0; // uncompressed bytes, filter bytes included
    bool ok = false;
};

void compress(Segment& seg, int width, bool last,
              const std::function<void(int y, uint8_t* out)>& row) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const size_t rowBytes = size_t(width) * 4 + 1;
    std::vector<uint8_t> line(rowBytes, 0); // byte 0 stays 0: the row is not filtered
    seg.deflated.resize(deflateBound(&z, uLong(rowBytes * size_t(seg.endRow - seg.firstRow))) + 64);
    size_t used = 0;
    auto run = [&](int flush) {
        do {
            if (used == seg.deflated.size()) seg.deflated.resize(seg.deflated.size() * 2 + 4096);
            z.next_out = reinterpret_cast<Bytef*>(seg.deflated.data() + used);
            z.avail_out = uInt(std::min<size_t>(seg.deflated.size() - used, UINT32_MAX));
            const uInt before = z.avail_out;
            int status = deflate(&z, flush);
            used += before - z.avail_out;
            if (status == Z_STREAM_ERROR) return false;
            if (flush == Z_FINISH && status == Z_STREAM_END) return true;
        } while (z.avail_out == 0 || (flush == Z_FINISH));
        return true;
    };
    bool ok = true;
    for (int y = seg.firstRow; y < seg.endRow && ok; ++y) {
        row(y, line.data() + 1);
        seg.adler = adler32(seg.adler, line.data(), uInt(rowBytes));
        seg.length += rowBytes;
        z.next_in = line.data();
        z.avail_in = uInt(rowBytes);
        ok = run(Z_NO_FLUSH) && z.avail_in == 0;
    }
    ok = ok && run(last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);
    seg.deflated.resize(used);
    seg.ok = ok;
}

void put32(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), uInt(4 + data.size()));
    put32(out, uint32_t(crc));
}

} // namespace

bool encodeSegmentedPng(int width, int height, const std::function<void(int y, uint8_t* out)>& row,
                        std::string& png, std::string& error) {
    png.clear();
    // Whole rows must fit deflate's 32-bit counters and a row's bytes a size.
    if (width <= 0 || height <= 0 || size_t(width) > (UINT32_MAX - 1) / 4) {
        error = "invalid image size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    const int count = std::clamp(height / kMinRowsPerPngSegment, 1, kPngSegments);
    std::vector<Segment> segments(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        segments[size_t(s)].firstRow = int(int64_t(height) * s / count);
        segments[size_t(s)].endRow = int(int64_t(height) * (s + 1) / count);
    }
    std::vector<std::thread> helpers;
    for (int s = 1; s < count; ++s) {
        Segment& seg = segments[size_t(s)];
        const bool last = s == count - 1;
        if constexpr (!kWorkerThreads) {
            compress(seg, width, last, row);
            continue;
        }
        try {
            helpers.emplace_back([&seg, width, last, &row] { compress(seg, width, last, row); });
        } catch (const std::system_error&) {
            compress(seg, width, last, row); // no thread to spare: this one does it
        }
    }
    compress(segments[0], width, count == 1, row);
    for (std::thread& t : helpers)
        t.join();

    uLong adler = segments[0].adler;
    for (const Segment& seg : segments) {
        if (!seg.ok) {
            error = "out of memory";
            return false;
        }
        if (&seg != &segments[0]) adler = adler32_combine(adler, seg.adler, z_off_t(seg.length));
    }

    png.assign("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header +=
        std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    // zlib's header for a 32 KiB window at the fastest level, the runs, then the checksum.
    std::string data("\x78\x01", 2);
    for (const Segment& seg : segments)
        data += seg.deflated;
    put32(data, uint32_t(adler));
    for (size_t at = 0; at < data.size(); at += kMaxChunk)
        chunk(png, "IDAT", data.substr(at, kMaxChunk));
    chunk(png, "IEND", {});
    return true;
}

} // namespace ck
