#include "engine/audio/EffectLength.h"

#include "engine/audio/MixerLibrary.h"
#include "engine/platform/AssetSource.h"

#include <cstdio>

namespace ck {

std::string effectLengthRefusal(const std::string& path) {
    // Opened as music, a file is only parsed, not decoded: its length costs no samples. The
    // type is told from the content, as the effect's own decode does, not from the name.
    double seconds = -1;
    const MixerLibrary* mix = mixerLibrary();
    SDL_RWops* file = mix ? AssetSource::instance().open(path) : nullptr;
    if (Mix_Music* probe = file ? mix->LoadMUS_RW(file, 1) : nullptr) {
        seconds = mix->MusicDuration(probe);
        mix->FreeMusic(probe);
    }
    char text[160];
    if (seconds > kMaxEffectSeconds) {
        std::snprintf(text, sizeof text,
                      "lasts %.0f s, longer than the %.0f s an effect may last: not played",
                      seconds, kMaxEffectSeconds);
        return text;
    }
    if (seconds > 0) return {};
    std::optional<AssetStamp> stamp = AssetSource::instance().stamp(path);
    uint64_t bytes = stamp ? stamp->size : 0;
    if (bytes > kMaxEffectFileBytes) {
        std::snprintf(text, sizeof text,
                      "of unknown length and %llu bytes, more than the %zu an effect may take: "
                      "not played",
                      static_cast<unsigned long long>(bytes), kMaxEffectFileBytes);
        return text;
    }
    return {};
}

} // namespace ck
