#pragma once
#include "engine/audio/AudioEngine.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace ck {

/// The audio player of headless runs and tests: plays nothing, writes every call to the trace
/// and remembers what it was asked, so a test can read it back.
class RecordingAudio : public AudioEngine {
public:
    struct Effect {
        std::string file;
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        unsigned id = 0;
    };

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

    void end() override;

    /// When set, every name played is checked against this folder and one that is not a file
    /// there is logged (once a name), as the real player would. Empty (the default): no check.
    void setAssetRoot(const std::string& dir) { m_assetRoot = dir; }

    /// Every call in order, one line each: "playEffect tap button.mp3",
    /// "playEffect Microwave-.mp3 loop", "playBackgroundMusic bg_music.mp3 loop",
    /// "setEffectsVolume 0.5", "pauseAllEffects", "end".
    const std::vector<std::string>& calls() const { return m_calls; }
    /// Every effect played, in order.
    const std::vector<Effect>& effects() const { return m_effects; }
    /// How often `file` was played as an effect.
    int effectCount(const std::string& file) const;
    /// The last effect's file ("" before the first).
    std::string lastEffect() const;
    /// Looping effects started since the last stopAllEffects or end: the ones still sounding.
    std::vector<std::string> loopingEffects() const;

    /// The last background track asked for ("" before the first) and whether it loops.
    const std::string& lastMusic() const { return m_music; }
    bool musicLooping() const { return m_musicLoop; }
    int musicPlayCount() const { return m_musicPlays; }

    bool musicPaused() const { return m_musicPaused; }
    bool effectsPaused() const { return m_effectsPaused; }
    bool ended() const { return m_ended; }

    /// Forgets the record (volumes stay).
    void clear();

private:
    void record(std::string line) { m_calls.push_back(std::move(line)); }
    void checkFile(const std::string& file);

    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    std::vector<std::string> m_calls;
    std::vector<Effect> m_effects;
    std::vector<std::string> m_looping;
    std::string m_music;
    bool m_musicLoop = false;
    int m_musicPlays = 0;
    bool m_musicPaused = false;
    bool m_effectsPaused = false;
    bool m_ended = false;
    unsigned m_nextId = 0;
    std::string m_assetRoot;
    std::unordered_set<std::string> m_reported;
};

} // namespace ck
