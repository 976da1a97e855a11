#pragma once
#include <SDL_audio.h>

namespace ck {

/// What the game mixes in: 44.1 kHz stereo in 32-bit float, so a sum of loud sounds keeps its
/// shape above full scale until the limiter brings it back under; SDL converts to whatever the
/// device takes afterwards.
struct MixFormat {
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr SDL_AudioFormat kFormat = AUDIO_F32SYS;
    static constexpr int kBufferFrames = 1024;
};

} // namespace ck
