#pragma once
#include <cstddef>
#include <string>

namespace ck {

/// A sound effect is decoded whole into memory (about 10 MB a minute at the mixer's rate),
/// while music streams. The game's effects last a few seconds (the longest under 10), so an
/// effect longer than this is refused before it is decoded.
constexpr double kMaxEffectSeconds = 30;
/// When a file's length cannot be told without decoding it, its size stands in: this is
/// more than 30 s of the assets' MP3s.
constexpr size_t kMaxEffectFileBytes = size_t(2) << 20;

/// Empty when the effect at `path` may be decoded whole, else why not. Reads only the file's
/// header (and, for an MP3 without one, its frame headers), never its samples. The mixer
/// must be open.
std::string effectLengthRefusal(const std::string& path);

} // namespace ck
