/*
 * Picks a channel for a new effect from a record of which file started on each channel and in what
 * order. choose() changes nothing, so started() must follow each start, or later choices compare
 * stale orders.
 */
#include "engine/audio/EffectVoices.h"

#include <algorithm>

namespace ck {

EffectVoices::EffectVoices(int channels, int copiesPerEffect)
    : m_voices(size_t(std::max(channels, 1))), m_copies(std::max(copiesPerEffect, 1)) {}

int EffectVoices::choose(const std::string& file, const std::function<bool(int)>& playing) const {
    int copies = 0;
    int oldestCopy = -1;
    int firstFree = -1;
    int oldest = -1;
    for (int ch = 0; ch < channels(); ++ch) {
        const Voice& v = m_voices[size_t(ch)];
        if (!playing(ch)) {
            if (firstFree < 0) firstFree = ch;
            continue;
        }
        if (oldest < 0 || v.order < m_voices[size_t(oldest)].order) oldest = ch;
        if (v.file != file) continue;
        ++copies;
        if (oldestCopy < 0 || v.order < m_voices[size_t(oldestCopy)].order) oldestCopy = ch;
    }
    // The copy limit comes before free channels: with a limit of 3 and three copies sounding, the
    // oldest copy's channel is returned even if others are free.
    if (copies >= m_copies) return oldestCopy;
    // The newest sound matters most to a child tapping away, so when all are busy the oldest
    // one yields.
    return firstFree >= 0 ? firstFree : oldest;
}

void EffectVoices::started(int channel, const std::string& file) {
    if (channel < 0 || channel >= channels()) return;
    m_voices[size_t(channel)] = {file, ++m_started};
}

} // namespace ck
