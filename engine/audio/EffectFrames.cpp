/*
 * Works out an effect's playing time and decodable length from its headers, without decoding any
 * audio. countEffectFrames tries the WAV reader first, which needs the RIFF and WAVE marks, and
 * otherwise walks the bytes as MP3 frames from header to header. The WAV reader takes the time
 * from the data chunk's size, while the MP3 walk adds up the time of each frame.
 */
#include "engine/audio/EffectFrames.h"

#include <cstdint>
#include <cstring>

namespace ck {
namespace {

uint32_t byteAt(std::string_view b, size_t i) {
    // Going through uint8_t keeps a byte such as 0xFF at 255; a signed char would widen to
    // 0xFFFFFFFF and spoil the values put together from it.
    return uint8_t(b[i]);
}

uint32_t le32(std::string_view b, size_t i) {
    return byteAt(b, i) | byteAt(b, i + 1) << 8 | byteAt(b, i + 2) << 16 | byteAt(b, i + 3) << 24;
}

uint32_t le16(std::string_view b, size_t i) {
    return byteAt(b, i) | byteAt(b, i + 1) << 8;
}

/// Bytes of an ID3v2 tag at the start (0 without one).
size_t id3Size(std::string_view b) {
    if (b.size() < 10 || b.substr(0, 3) != "ID3") return 0;
    size_t size = 0;
    for (size_t i = 6; i < 10; ++i) {
        // Each size byte carries seven bits, so a set top bit means this is no valid tag. Bytes 0,
        // 0, 2, 1 give 2 * 128 + 1 = 257, and 267 with the 10-byte header.
        if (byteAt(b, i) & 0x80) return 0;
        size = size << 7 | byteAt(b, i);
    }
    const bool footer = byteAt(b, 5) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

struct Mp3Frame {
    size_t bytes = 0;
    double seconds = 0;
    explicit operator bool() const { return bytes > 0; }
};

/// The MPEG audio frame whose header starts at `at`, or a frame of 0 bytes when there is none.
Mp3Frame mp3FrameAt(std::string_view b, size_t at) {
    if (at + 4 > b.size()) return {};
    const uint32_t h =
        byteAt(b, at) << 24 | byteAt(b, at + 1) << 16 | byteAt(b, at + 2) << 8 | byteAt(b, at + 3);
    // A header must start with eleven set bits.
    if ((h & 0xFFE00000u) != 0xFFE00000u) return {};
    const int version = int(h >> 19 & 3); // 0: 2.5, 2: 2, 3: 1
    const int layer = int(h >> 17 & 3);   // 1: III, 2: II, 3: I
    const int bitrateIndex = int(h >> 12 & 15);
    const int rateIndex = int(h >> 10 & 3);
    const int padding = int(h >> 9 & 1);
    // A free-format frame (index 0) has no length of its own to walk by.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return {};
    static const int kBitrates[2][3][14] = {
        {{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int layerIndex = 3 - layer; // 0: I, 1: II, 2: III
    // The table leaves out the free-format index 0, hence the - 1.
    const long bitrate = long(kBitrates[mpeg1 ? 0 : 1][layerIndex][bitrateIndex - 1]) * 1000;
    // MPEG-2 halves the MPEG-1 rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    const long rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    long samples = 0, bytes = 0;
    if (layerIndex == 0) {
        samples = 384;
        bytes = (12 * bitrate / rate + padding) * 4;
    } else {
        samples = layerIndex == 2 && !mpeg1 ? 576 : 1152;
        // Integer division drops the fraction, which the padding byte makes up for in some frames:
        // MPEG-1 layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or
        // 418 with padding.
        bytes = samples / 8 * bitrate / rate + padding;
    }
    // A frame cut off by the end of the data is not counted.
    if (bytes < 4 || at + size_t(bytes) > b.size()) return {};
    return {size_t(bytes), double(samples) / double(rate)};
}

EffectFrames countMp3(std::string_view b, double stopAfter) {
    EffectFrames out;
    size_t at = id3Size(b);
    // The walk ends at the first place without a valid whole frame; it does not search ahead for
    // another.
    while (Mp3Frame f = mp3FrameAt(b, at)) {
        out.format = EffectFrames::Format::Mp3;
        at += f.bytes;
        out.seconds += f.seconds;
        out.decodableBytes = at;
        // The frame that passes the limit is still counted, so seconds can end a little above
        // stopAfter.
        if (out.seconds > stopAfter) break;
    }
    return out;
}

EffectFrames countWav(std::string_view b) {
    EffectFrames out;
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return out;
    uint32_t rate = 0, frameBytes = 0;
    bool pcm = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const size_t size = le32(b, at + 4), body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
            const uint32_t tag = le16(b, body);
            // Plain, float and extensible PCM decode at the size their fields say.
            pcm = tag == 1 || tag == 3 || tag == 0xFFFE;
            rate = le32(b, body + 4);
            frameBytes = le16(b, body + 12);
        } else if (id == "data") {
            // The format chunk has to come before the data, or there is nothing to turn bytes into
            // time.
            if (!pcm || rate == 0 || frameBytes == 0) return out;
            // A data chunk that claims more than the file holds is cut to what is there. At 44100
            // Hz with 4 bytes a frame, 176400 bytes last one second.
            const size_t there = b.size() - body < size ? b.size() - body : size;
            out.format = EffectFrames::Format::Wav;
            out.seconds = double(there / frameBytes) / double(rate);
            out.decodableBytes = b.size();
            return out;
        }
        // RIFF chunks are padded to an even length, so a chunk of 5 bytes takes 6.
        at = body + size + (size & 1);
        if (at < body) break; // a size that wraps around
    }
    return out;
}

} // namespace

EffectFrames countEffectFrames(std::string_view bytes, double stopAfter) {
    EffectFrames wav = countWav(bytes);
    if (wav.format != EffectFrames::Format::Unknown) return wav;
    return countMp3(bytes, stopAfter);
}

} // namespace ck
