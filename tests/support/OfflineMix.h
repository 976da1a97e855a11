#pragma once
#include "engine/audio/EffectVoices.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/SdlMixerAudio.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ck {

/// Plays a timeline of the game's sound calls into memory the way the device does: the music
/// and every effect channel summed in float at SDL_mixer's levels, the effects placed by the
/// same EffectVoices and the sum put through the same Limiter. So a test can listen to a whole
/// game (its trace) without a sound card. Sounds are decoded by SDL_mixer, which must be open
/// in MixFormat (an SdlMixerAudio on the dummy driver opens it so).
class OfflineMix {
public:
    struct Options {
        /// At most this many copies of one effect at once; 0: every copy plays, as SDL_mixer
        /// does on its own.
        int copiesPerEffect = EffectVoices::kCopiesPerEffect;
        /// Off: the sum goes out as it is.
        bool limit = true;
        int channels = SdlMixerAudio::kChannels;
    };

    /// What 10 ms of the mix measured.
    struct Block {
        double outSquares = 0;     // sum of squared output samples (both sides)
        double musicSquares = 0;   // the music alone, before the limiter
        double effectSquares = 0;  // the effects alone, before the limiter
        float peak = 0;            // largest output sample
        float peakBeforeLimit = 0; // largest sample of the sum
        int clipped = 0;           // output samples at or beyond full scale
        float minGain = 1;         // the limiter's lowest gain
    };
    static constexpr int kBlockFrames = 441;

    explicit OfflineMix(std::string assetRoot, Options options);
    explicit OfflineMix(std::string assetRoot) : OfflineMix(std::move(assetRoot), Options{}) {}
    ~OfflineMix();

    // Each call happens at `t` seconds of the game; calls come in time order. The mix is
    // rendered up to `t` before the call takes effect.
    void playMusic(double t, const std::string& file, bool loop);
    void pauseMusic(double t);
    void resumeMusic(double t);
    void setMusicVolume(double t, float volume);
    void playEffect(double t, const std::string& file, bool loop, float pan, float gain);
    void stopEffects(double t);
    void pauseEffects(double t);
    void resumeEffects(double t);
    void setEffectsVolume(double t, float volume);
    /// Renders up to `t`.
    void finish(double t);

    const std::vector<Block>& blocks() const { return m_blocks; }
    /// Seconds rendered.
    double seconds() const;
    /// Files that could not be decoded (they stayed silent).
    const std::vector<std::string>& missing() const { return m_missing; }
    /// The most copies of one file that sounded at once.
    int mostCopies(const std::string& file) const;

private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        std::string file;
        size_t pos = 0;
        bool loop = false;
        float gain = 1;
        float left = 1;
        float right = 1;
        float level = 1;
    };
    const std::vector<float>* decoded(const std::string& file);
    void renderTo(double t);
    void renderFrames(long long frames);
    float channelLevel(float gain) const;

    std::string m_assetRoot;
    Options m_options;
    EffectVoices m_voices;
    Limiter m_limiter;
    std::vector<Voice> m_channels;
    std::unordered_map<std::string, std::unique_ptr<std::vector<float>>> m_decoded;
    std::vector<std::string> m_missing;
    std::unordered_map<std::string, int> m_mostCopies;

    const std::vector<float>* m_music = nullptr;
    size_t m_musicPos = 0;
    bool m_musicLoop = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1;
    float m_effectsVolume = 1;
    bool m_effectsPaused = false;

    long long m_frame = 0;
    std::vector<Block> m_blocks;
    std::vector<float> m_scratch;
};

} // namespace ck
