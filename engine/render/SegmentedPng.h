#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace ck {

/// Rows are cut into this many runs of rows when the picture has enough of them; the number
/// never depends on the machine, so the same pixels always give the same bytes.
inline constexpr int kPngSegments = 4;
/// Pictures with fewer rows a segment are compressed in one run.
inline constexpr int kMinRowsPerPngSegment = 32;

/// An 8-bit RGBA PNG whose image data is compressed at deflate's fastest level, with no row
/// filter, in `kPngSegments` runs of rows at once (one thread each): each run is its own
/// deflate stream flushed to a byte boundary, so the runs concatenate into one valid zlib
/// stream whose checksum is combined from theirs. `row(y, out)` fills width * 4 bytes of row
/// `y` and is called from several threads at once, for different rows. False with `error`
/// set when it cannot be encoded.
bool encodeSegmentedPng(int width, int height, const std::function<void(int y, uint8_t* out)>& row,
                        std::string& png, std::string& error);

} // namespace ck
