#pragma once
#include <cstdint>

namespace ck {

/// The numbers the players share: what a requested level becomes, and how it maps to
/// SDL_mixer's scales.
class AudioLevels {
public:
    /// A volume or gain kept in 0..1; NaN reads as 0. `what` names the caller in the debug log
    /// line written when the value had to be changed.
    static float clampVolume(float value, const char* what);
    /// Pan in -1 (left) .. 1 (right); NaN reads as centre.
    static float clampPan(float value);
    /// 0..1 -> SDL_mixer's 0..128 (MIX_MAX_VOLUME), rounded.
    static int mixerVolume(float volume);

    struct Panning {
        std::uint8_t left;
        std::uint8_t right;
    };
    /// Pan -> Mix_SetPanning's channel levels: the far side is turned down, the near side
    /// stays full, so a centred effect is exactly as loud as an unpanned one.
    static Panning panning(float pan);
};

} // namespace ck
