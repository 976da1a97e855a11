#pragma once
#include <cstddef>
#include <string>

namespace ck {

/// A sound effect is decoded whole into memory (about 10 MB a minute at the mixer's rate),
/// while music streams. The game's effects last a few seconds (the longest under 10), so an
/// effect longer than this is refused before it is decoded.
constexpr double kMaxEffectSeconds = 30;

/// An effect's file as it may be decoded, or why it may not be.
struct EffectFile {
    /// The bytes to decode: the file up to its last counted frame. Empty when refused.
    std::string bytes;
    /// Empty when the effect may be decoded, else why not ("lasts 40 s, longer than ...").
    std::string refusal;
};

/// Reads the effect at `path` (a regular file within the effect cap, InputFile.h) and counts
/// its length from its own frames (EffectFrames.h), whatever its tags claim: an MP3 or a PCM
/// WAV of at most `kMaxEffectSeconds` is handed on, cut after its last whole frame; a longer
/// one, or a format whose frames cannot be counted, is refused. So what is decoded is bounded
/// by what is counted, never by a header.
EffectFile readEffectFile(const std::string& path);

/// Empty when the effect at `path` may be decoded whole, else why not (readEffectFile's).
std::string effectLengthRefusal(const std::string& path);

} // namespace ck
