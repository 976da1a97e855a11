#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ck {

/// Which mixer channel a new effect takes. At most `copiesPerEffect` copies of one file sound
/// at once: a copy beyond that replaces the oldest copy of the same file, so a sound repeated
/// fast (a spoon stirring six times a second) cannot pile up into a roar. Otherwise the first
/// free channel is taken, and when every channel is busy the oldest sound of any file yields.
class EffectVoices {
public:
    /// Measured on the stirring sound at six swings a second: three copies keep its body, a
    /// fourth only adds to the peak.
    static constexpr int kCopiesPerEffect = 3;

    explicit EffectVoices(int channels, int copiesPerEffect = kCopiesPerEffect);

    /// The channel `file` should start on; `playing(ch)` tells whether a channel still sounds.
    /// The caller halts that channel first when it is playing.
    int choose(const std::string& file, const std::function<bool(int)>& playing) const;
    /// Records that `file` has just started on `channel`.
    void started(int channel, const std::string& file);

    int channels() const { return int(m_voices.size()); }
    int copiesPerEffect() const { return m_copies; }

private:
    struct Voice {
        std::string file;
        std::uint64_t order = 0;
    };
    std::vector<Voice> m_voices;
    std::uint64_t m_started = 0;
    int m_copies;
};

} // namespace ck
