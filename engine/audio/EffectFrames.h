#pragma once
#include <cstddef>
#include <string_view>

namespace ck {

/// The length of a sound file told from the frames that are there, never from what a header
/// or tag says (an MP3's Xing tag may claim 38 frames for an hour of them): an MP3's frame
/// headers are walked and their samples summed, a PCM WAV's data bytes are divided by its
/// frame size. Anything else cannot be counted.
struct EffectFrames {
    enum class Format { Unknown, Mp3, Wav };
    Format format = Format::Unknown;
    /// Seconds the frames hold, counted up to `stopAfter` (no further walking once past it).
    double seconds = 0;
    /// Bytes from the start up to the end of the last whole frame counted: what a decoder is
    /// given, so junk or frames past the count are never decoded.
    size_t decodableBytes = 0;
};

/// Counts the frames of `bytes`, stopping once they pass `stopAfter` seconds.
EffectFrames countEffectFrames(std::string_view bytes, double stopAfter);

} // namespace ck
