#pragma once
#include <cstddef>
#include <vector>

namespace ck {

/// A look-ahead peak limiter on interleaved stereo float samples, run on the whole mix after
/// SDL_mixer has summed the music and the effects. The sound is delayed by the look-ahead;
/// when a peak would pass the ceiling the gain glides down over that time so it meets the
/// peak exactly, then glides back up over the release. Below the ceiling the gain stays 1:
/// at normal levels nothing pumps. No sample leaves above the ceiling.
class Limiter {
public:
    struct Settings {
        /// -1 dBFS: room for the device's own conversion and resampling.
        float ceiling = 0.891f;
        /// 1.5 ms at 44.1 kHz: long enough for a smooth dip, too short to hear as latency.
        int lookaheadFrames = 64;
        /// Time constant of the gain's return to 1.
        float releaseSeconds = 0.2f;
        int rate = 44100;
    };

    Limiter();
    explicit Limiter(Settings settings);

    /// Limits `frames` stereo frames in place (left, right, left, ...).
    void process(float* samples, int frames);
    /// Forgets the delayed sound and the gain (after a halt, a new device).
    void reset();

    const Settings& settings() const { return m_settings; }
    /// The gain of the last frame processed.
    float gain() const { return m_lastGain; }

private:
    struct Held {
        long long frame;
        float gain;
    };
    float needed(float left, float right) const;

    Settings m_settings;
    float m_release = 0;
    // The delayed frames, a ring of lookahead frames.
    std::vector<float> m_delay;
    // The smallest gain needed over the look-ahead window, kept as a rising run.
    std::vector<Held> m_held;
    std::size_t m_heldHead = 0;
    std::size_t m_heldSize = 0;
    // The last lookahead + 1 released gains and their sum, for the glide.
    std::vector<float> m_window;
    double m_windowSum = 0;
    float m_released = 1;
    float m_lastGain = 1;
    long long m_frame = 0;
};

} // namespace ck
