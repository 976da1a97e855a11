/*
 * Turns a path into either bytes that may be decoded or a sentence saying why not, leaving the
 * other field empty. The size cap is applied at the read, then the length limit to what the frames
 * add up to.
 */
#include "engine/audio/EffectLength.h"

#include "engine/audio/EffectFrames.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/InputFile.h"

#include <cstdio>

namespace ck {

EffectFile readEffectFile(const std::string& path) {
    EffectFile out;
    RegularFileRead file = AssetSource::instance().read(path, inputFileCap(InputKind::Effect));
    if (!file.ok()) {
        out.refusal = inputFileRefusal(path, InputKind::Effect, file) + ": not played";
        return out;
    }
    const EffectFrames frames = countEffectFrames(file.bytes, kMaxEffectSeconds);
    char text[160];
    if (frames.format == EffectFrames::Format::Unknown) {
        out.refusal =
            "cannot be decoded: it has no MP3 frames or PCM WAV data to count its length by";
        return out;
    }
    if (frames.seconds > kMaxEffectSeconds) {
        // An MP3's count stops once past the limit, so its full length is unknown and the text
        // says "more than 30 s"; a 40 s WAV gives "40 s". Exactly 30 s passes.
        std::snprintf(text, sizeof text,
                      "lasts %s%.0f s, longer than the %.0f s an effect may last: not played",
                      frames.format == EffectFrames::Format::Mp3 ? "more than " : "",
                      frames.format == EffectFrames::Format::Mp3 ? kMaxEffectSeconds
                                                                 : frames.seconds,
                      kMaxEffectSeconds);
        out.refusal = text;
        return out;
    }
    file.bytes.resize(frames.decodableBytes);
    out.bytes = std::move(file.bytes);
    return out;
}

// Costs a full read and count, and drops the bytes.
std::string effectLengthRefusal(const std::string& path) {
    return readEffectFile(path).refusal;
}

} // namespace ck
