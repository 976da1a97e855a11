#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace ck {

Limiter::Limiter() : Limiter(Settings{}) {}

Limiter::Limiter(Settings settings) : m_settings(settings) {
    m_settings.lookaheadFrames = std::max(m_settings.lookaheadFrames, 1);
    m_settings.ceiling = std::clamp(m_settings.ceiling, 0.01f, 1.0f);
    m_settings.rate = std::max(m_settings.rate, 1);
    float releaseFrames = std::max(m_settings.releaseSeconds, 0.001f) * float(m_settings.rate);
    m_release = 1.0f - std::exp(-1.0f / releaseFrames);
    reset();
}

void Limiter::reset() {
    size_t span = size_t(m_settings.lookaheadFrames) + 1;
    m_delay.assign(size_t(m_settings.lookaheadFrames) * 2, 0.0f);
    m_held.assign(span, Held{0, 1.0f});
    m_heldHead = 0;
    m_heldSize = 0;
    m_window.assign(span, 1.0f);
    m_windowSum = double(span);
    m_released = 1.0f;
    m_lastGain = 1.0f;
    m_frame = 0;
}

float Limiter::needed(float left, float right) const {
    float peak = std::max(std::fabs(left), std::fabs(right));
    // NaN or infinity from a broken decoder: silence that frame rather than pass it on.
    if (!std::isfinite(peak)) return 0.0f;
    return peak > m_settings.ceiling ? m_settings.ceiling / peak : 1.0f;
}

void Limiter::process(float* samples, int frames) {
    const long long span = m_settings.lookaheadFrames + 1;
    const size_t ring = size_t(span);
    for (int i = 0; i < frames; ++i, ++m_frame) {
        float* frame = samples + 2 * i;
        float need = needed(frame[0], frame[1]);

        // Smallest need over the frames still in the delay (this one and the look-ahead
        // before it): a queue of rising needs, the front the smallest.
        while (m_heldSize > 0 && m_held[(m_heldHead + m_heldSize - 1) % ring].gain >= need)
            --m_heldSize;
        m_held[(m_heldHead + m_heldSize) % ring] = {m_frame, need};
        ++m_heldSize;
        while (m_held[m_heldHead].frame <= m_frame - span) {
            m_heldHead = (m_heldHead + 1) % ring;
            --m_heldSize;
        }
        float hold = m_held[m_heldHead].gain;

        // Down at once to what the window needs, back up slowly; then averaged over the
        // window, so the gain glides and still meets every peak: each averaged value is at
        // most the need of the frame that leaves the delay now.
        m_released = std::min(hold, m_released + (1.0f - m_released) * m_release);
        size_t slot = size_t(m_frame % span);
        m_windowSum += double(m_released) - double(m_window[slot]);
        m_window[slot] = m_released;
        float gain = float(m_windowSum / double(span));

        // The frame leaving is the one `lookahead` frames back: the oldest the window covers.
        float* delayed = m_delay.data() + 2 * size_t(m_frame % m_settings.lookaheadFrames);
        float left = delayed[0], right = delayed[1];
        delayed[0] = std::isfinite(frame[0]) ? frame[0] : 0.0f;
        delayed[1] = std::isfinite(frame[1]) ? frame[1] : 0.0f;
        // The average can land a rounding step above the need; the ceiling stays a ceiling.
        const float c = m_settings.ceiling;
        frame[0] = std::clamp(left * gain, -c, c);
        frame[1] = std::clamp(right * gain, -c, c);
        m_lastGain = gain;
    }
}

} // namespace ck
