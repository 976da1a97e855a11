/*
 * Turns requested volumes and pans into values inside the mixer's ranges, with no state of its
 * own.
 */
#include "engine/audio/AudioLevels.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace ck {

float AudioLevels::clampVolume(float value, const char* what) {
    // Clamping would let NaN through, since its order comparisons are all false.
    if (std::isnan(value)) {
        logf(LogLevel::Warning, "AUDIO", "%s: volume is not a number; using 0", what);
        return 0.0f;
    }
    float clamped = std::clamp(value, 0.0f, 1.0f);
    if (clamped != value)
        logf(LogLevel::Debug, "AUDIO", "%s: volume %g kept to %g", what, double(value),
             double(clamped));
    return clamped;
}

float AudioLevels::clampPan(float value) {
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -1.0f, 1.0f);
}

int AudioLevels::mixerVolume(float volume) {
    if (std::isnan(volume)) return 0;
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * 128.0f));
}

AudioLevels::Panning AudioLevels::panning(float pan) {
    pan = clampPan(pan);
    auto side = [](float keep) { return std::uint8_t(std::lround(255.0f * keep)); };
    // A pan of -0.25 gives 255 on the left and 191 on the right (191.25 rounded); 0 falls through
    // to full on both sides.
    if (pan < 0.0f) return {255, side(1.0f + pan)};
    return {side(1.0f - pan), 255};
}

} // namespace ck
