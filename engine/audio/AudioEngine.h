#pragma once
#include <memory>
#include <string>

namespace ck {

/// The game's audio player: one background track and any number of effects. File names are
/// asset names ("tap button.mp3"), resolved against the asset folder by the implementation.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float backgroundMusicVolume() const = 0;

    /// Returns an effect id (0 when nothing plays).
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;

    virtual void end() = 0;
};

/// The process's audio player (the game reaches it through here). Never null: a silent
/// recording player stands in until the runner installs the real one.
AudioEngine& audio();
void setAudioEngine(std::unique_ptr<AudioEngine> engine);

} // namespace ck
