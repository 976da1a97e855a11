#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ck {

/// Rows are cut into this many runs of rows when the picture has enough of them; the number
/// never depends on the machine, so the same pixels always give the same bytes.
inline constexpr int kPngSegments = 4;
/// Pictures with fewer rows a segment are compressed in one run.
inline constexpr int kMinRowsPerPngSegment = 32;

/// An 8-bit RGBA PNG whose image data is compressed at deflate's fastest level, with no row
/// filter, in `kPngSegments` runs of rows: each run is its own deflate stream flushed to a
/// byte boundary, so the runs concatenate into one valid zlib stream whose checksum is
/// combined from theirs. The runs are compressed at once on threads of their own
/// (`encodeOnThreads`) or one after the other a few rows at a time (`advance`), giving the same
/// bytes. `row(y, out)` fills width * 4 bytes of row `y`; on threads it is called from several
/// at once, for different rows.
class SegmentedPngEncoder {
public:
    SegmentedPngEncoder(int width, int height, std::function<void(int y, uint8_t* out)> row);
    ~SegmentedPngEncoder();
    SegmentedPngEncoder(const SegmentedPngEncoder&) = delete;
    SegmentedPngEncoder& operator=(const SegmentedPngEncoder&) = delete;

    /// Compresses up to `rows` more rows; true when the picture is done (see `ok`).
    bool advance(int rows);
    /// Compresses the whole picture now, the runs on threads of their own where there are any.
    void encodeOnThreads();
    bool done() const { return m_done; }
    /// Done and encoded; else `error` says why not (once done).
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    std::string takePng() { return std::move(m_png); }

private:
    class Segment;
    void assemble();

    int m_width, m_height;
    std::function<void(int y, uint8_t* out)> m_row;
    std::vector<std::unique_ptr<Segment>> m_segments;
    size_t m_current = 0; // the run `advance` works on
    bool m_done = false, m_ok = false;
    std::string m_png, m_error;
};

/// The whole picture at once (`SegmentedPngEncoder::encodeOnThreads`). False with `error` set
/// when it cannot be encoded.
bool encodeSegmentedPng(int width, int height, const std::function<void(int y, uint8_t* out)>& row,
                        std::string& png, std::string& error);

} // namespace ck
