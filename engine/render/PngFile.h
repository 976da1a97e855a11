#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace ck {

/// Writes an 8-bit RGBA PNG, one row at a time from `row(y, out)` (width * 4 bytes, top row
/// first). Tuned for speed over size: the game's photo must be on disk before the end scene
/// reads it, and a headless run waits for it, so deflate's fastest level without row filters
/// (about four times quicker than the default, files about a tenth larger; the pixels are
/// the same). False with `error` set when the file cannot be made or written completely.
bool writePngRgba(const std::string& path, int width, int height,
                  const std::function<void(int y, uint8_t* out)>& row, std::string& error);

} // namespace ck
