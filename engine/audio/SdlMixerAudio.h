#pragma once
#include "engine/audio/AudioEngine.h"
#include "engine/audio/CompactEffect.h"
#include "engine/audio/EffectVoices.h"
#include "engine/audio/Limiter.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct Mix_Chunk;
struct _Mix_Music;

namespace ck {

struct MixerLibrary;

/// Real playback through SDL_mixer: MP3 background music streamed with Mix_LoadMUS, effects
/// decoded once each and kept compact (see CompactEffect), expanded into a mixer chunk only
/// while they sound, and mixed on 32 channels, at most a few copies of one effect at once, the
/// whole mix through a limiter. Every call is traced like the recording player's. Without an
/// audio device, or SDL_mixer (loaded at run time, see MixerLibrary), it logs one line and
/// stays silent.
class SdlMixerAudio : public AudioEngine {
public:
    static constexpr int kChannels = 32;

    /// Opens the default device (44.1 kHz stereo); `assetRoot` is where names resolve.
    /// An empty root takes names as they are: relative to the app's assets (inside the APK
    /// on Android), so no build machine's folder is ever built in.
    explicit SdlMixerAudio(std::string assetRoot = {});
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    void setAssetRoot(std::string dir) { m_assetRoot = std::move(dir); }
    const std::string& assetRoot() const { return m_assetRoot; }
    /// False when no device could be opened (or after end()): calls are traced, nothing plays.
    bool hasDevice() const { return m_open; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return m_musicVolume; }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return m_effectsVolume; }

    /// Bytes of every effect heard so far, kept compact.
    size_t keptEffectBytes() const;
    /// Bytes of the mixer's float stereo of the effects sounding now (once for all copies).
    size_t soundingEffectBytes() const;

    /// Halts and frees everything and closes the device.
    void end() override;

private:
    void open();
    void shutdown();
    std::string pathFor(const std::string& file) const;
    /// The decoded effect, or null (logged once) when it is missing or cannot be decoded.
    const CompactEffect* effectFor(const std::string& file);
    /// The mixer chunk of `file` while it sounds: shared by the channels playing it.
    struct Sounding;
    std::shared_ptr<Sounding> soundingFor(const std::string& file, const CompactEffect& effect);
    /// Lets go of the chunks of channels that have stopped.
    void releaseStopped();
    /// Checks that a file exists, logging once when it does not.
    bool exists(const std::string& file, const std::string& path);
    void reportOnce(const std::string& file, const std::string& text);
    /// The channel `file` starts on (halted first if it still sounds), or -1.
    int takeChannel(const std::string& file);

    std::string m_assetRoot;
    const MixerLibrary* m_mix = nullptr; // loaded at open; set whenever m_open is
    bool m_open = false;
    bool m_sdlAudio = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    _Mix_Music* m_music = nullptr;
    std::string m_musicFile;
    // Every effect heard so far, compact (a failed one as null, so it is reported once).
    std::unordered_map<std::string, std::unique_ptr<CompactEffect>> m_effects;
    // What each channel plays, and the effects sounding now by file: the only float stereo kept.
    std::array<std::shared_ptr<Sounding>, kChannels> m_channelSound;
    std::unordered_map<std::string, std::weak_ptr<Sounding>> m_sounding;
    std::array<float, kChannels> m_channelGain{};
    EffectVoices m_voices{kChannels};
    // Touched only on the audio thread once the device runs.
    Limiter m_limiter;
    std::unordered_set<std::string> m_reported;
    unsigned m_nextId = 0;
};

} // namespace ck
