#include "engine/audio/SdlMixerAudio.h"

#include "engine/audio/AlsaMessages.h"
#include "engine/audio/AudioLevels.h"
#include "engine/audio/AudioTrace.h"
#include "engine/audio/EffectLength.h"
#include "engine/audio/MixFormat.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/platform/AssetName.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <vector>

namespace ck {
namespace {

/// SDL_mixer's hook on the summed output: the whole mix goes through the limiter.
void limitMix(void* limiter, Uint8* stream, int bytes) {
    constexpr int kFrameBytes = int(sizeof(float)) * MixFormat::kChannels;
    // A frame is two floats, 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
    static_cast<Limiter*>(limiter)->process(reinterpret_cast<float*>(stream), bytes / kFrameBytes);
}

} // namespace

SdlMixerAudio::SdlMixerAudio(std::string assetRoot) : m_assetRoot(std::move(assetRoot)) {
    open();
}

SdlMixerAudio::~SdlMixerAudio() {
    shutdown();
}

namespace {

/// The library's reason, or what SDL tried when it gave none (an empty reason says nothing).
std::string deviceFailure(const char* error) {
    if (error && *error) return clipForLog(error);
    const char* driver = SDL_GetCurrentAudioDriver();
    const char* asked = SDL_getenv("SDL_AUDIODRIVER");
    std::string text = "SDL gave no reason";
    if (driver)
        text += std::string(" (driver ") + driver + ")";
    else if (asked && *asked)
        text += " (SDL_AUDIODRIVER=" + clipForLog(asked) + ")";
    else
        text += " (no audio driver could start)";
    return text;
}

} // namespace

void SdlMixerAudio::open() {
    std::string why;
    m_mix = mixerLibrary(&why);
    if (!m_mix) {
        logf(LogLevel::Warning, "AUDIO", "no audio: cannot load %s (%s); playing silent",
             kMixerLibraryFile, why.c_str());
        return;
    }
    // The audio subsystem is counted by SDL, so taking our own reference is safe whether or not
    // the host initialised it, and end() gives it back.
    routeAlsaMessagesToLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logf(LogLevel::Warning, "AUDIO", "no audio device: %s; playing silent",
             deviceFailure(SDL_GetError()).c_str());
        return;
    }
    m_sdlAudio = true;
    int formats = m_mix->Init(MIX_INIT_MP3);
    // No format changes allowed: SDL converts to the device, so the mix is always float.
    if (m_mix->OpenAudioDevice(MixFormat::kRate, MixFormat::kFormat, MixFormat::kChannels,
                               MixFormat::kBufferFrames, nullptr, 0) != 0) {
        logf(LogLevel::Warning, "AUDIO", "no audio device: %s; playing silent",
             deviceFailure(Mix_GetError()).c_str());
        m_mix->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlAudio = false;
        return;
    }
    if (!(formats & MIX_INIT_MP3))
        logf(LogLevel::Warning, "AUDIO", "SDL_mixer has no MP3 decoder: %s", Mix_GetError());
    m_mix->AllocateChannels(kChannels);
    m_mix->VolumeMusic(AudioLevels::mixerVolume(m_musicVolume));
    m_limiter.reset();
    m_mix->SetPostMix(limitMix, &m_limiter);
    m_open = true;
}

void SdlMixerAudio::shutdown() {
    if (m_open) {
        m_mix->HaltChannel(-1);
        m_mix->HaltMusic();
        m_mix->SetPostMix(nullptr, nullptr);
        if (m_music) m_mix->FreeMusic(m_music);
        for (auto& sound : m_channelSound)
            sound.reset();
        m_sounding.clear();
        m_mix->CloseAudio();
        m_mix->Quit();
    }
    m_music = nullptr;
    m_musicFile.clear();
    m_effects.clear();
    m_open = false;
    if (m_sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlAudio = false;
}

// Relative names are taken from the asset root: "tap.mp3" under "assets" becomes "assets/tap.mp3".
// Absolute names, or an empty root, leave the name as it is.
std::string SdlMixerAudio::pathFor(const std::string& file) const {
    std::filesystem::path name(file);
    if (name.is_absolute() || m_assetRoot.empty()) return file;
    return (std::filesystem::path(m_assetRoot) / name).string();
}

namespace {

/// Why a sound is not there: missing, or there and not readable by us (not "missing").
std::string absenceText(const std::string& path) {
    const std::string why = AssetSource::instance().whyNotThere(path);
    if (why == "missing") return "missing: " + pathForLog(path) + " is not a file";
    return why + " (" + pathForLog(path) + ")";
}

} // namespace

void SdlMixerAudio::reportOnce(const std::string& file, const std::string& text) {
    if (!m_reported.insert(file).second) return;
    logf(LogLevel::Error, "AUDIO", "[%s] %s", clipForLog(file).c_str(), text.c_str());
}

bool SdlMixerAudio::exists(const std::string& file, const std::string& path) {
    // A sound is a name inside the assets folder, as a picture is.
    std::string refused = assetNameProblem(file);
    if (refused.empty() && !m_assetRoot.empty()) refused = linksLeaveFolder(m_assetRoot, path);
    if (!refused.empty()) {
        reportOnce(file, "refused: " + refused);
        return false;
    }
    if (AssetSource::instance().exists(path)) return true;
    reportOnce(file, absenceText(path));
    return false;
}

void SdlMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    AudioTrace::music(file, loop);
    if (!m_open) return;
    // Asking for the loaded track again skips opening and decoding it. For another track the old
    // one is freed before the new name is checked, so a missing or empty file leaves silence and
    // not the old music.
    if (!m_music || file != m_musicFile) {
        m_mix->HaltMusic();
        if (m_music) m_mix->FreeMusic(m_music);
        m_music = nullptr;
        m_musicFile.clear();
        std::string path = pathFor(file);
        if (file.empty() || !exists(file, path)) return;
        // The stream stays open while the music plays; SDL_mixer closes it with the music.
        if (SDL_RWops* in = AssetSource::instance().open(path)) m_music = m_mix->LoadMUS_RW(in, 1);
        // Null covers both a stream that did not open and data that could not be decoded.
        if (!m_music) {
            reportOnce(file, std::string("cannot be decoded: ") + Mix_GetError());
            return;
        }
        // Set only once the track has loaded, so m_musicFile always names what m_music holds.
        m_musicFile = file;
    }
    // Mix_PlayMusic restarts the track from its beginning, as the game expects.
    if (m_mix->PlayMusic(m_music, loop ? -1 : 0) != 0) {
        reportOnce(file, std::string("cannot be played: ") + Mix_GetError());
        return;
    }
    m_mix->VolumeMusic(AudioLevels::mixerVolume(m_musicVolume));
}

void SdlMixerAudio::pauseBackgroundMusic() {
    AudioTrace::call("pauseBackgroundMusic");
    if (m_open) m_mix->PauseMusic();
}

void SdlMixerAudio::resumeBackgroundMusic() {
    AudioTrace::call("resumeBackgroundMusic");
    if (m_open) m_mix->ResumeMusic();
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    // Kept even while closed, so the getter and the trace agree with what the game asked for.
    m_musicVolume = AudioLevels::clampVolume(volume, "setBackgroundMusicVolume");
    AudioTrace::volume("setBackgroundMusicVolume", m_musicVolume);
    if (m_open) m_mix->VolumeMusic(AudioLevels::mixerVolume(m_musicVolume));
}

const CompactEffect* SdlMixerAudio::effectFor(const std::string& file) {
    auto it = m_effects.find(file);
    if (it != m_effects.end()) return it->second.get();
    // A failure is cached as null too, so a missing sound is looked for (and logged) once.
    std::unique_ptr<CompactEffect> effect;
    std::string path = pathFor(file);
    if (exists(file, path)) {
        // Decoded from the bytes whose length was counted, so nothing past them is decoded.
        EffectFile bytes = readEffectFile(path);
        if (!bytes.refusal.empty()) {
            reportOnce(file, bytes.refusal);
        } else {
            Mix_Chunk* chunk = nullptr;
            if (SDL_RWops* in = SDL_RWFromConstMem(bytes.bytes.data(), int(bytes.bytes.size())))
                chunk = m_mix->LoadWAV_RW(in, 1);
            if (!chunk) {
                reportOnce(file, std::string("cannot be decoded: ") + Mix_GetError());
            } else {
                effect =
                    std::make_unique<CompactEffect>(CompactEffect::pack(chunk->abuf, chunk->alen));
                m_mix->FreeChunk(chunk);
            }
        }
    }
    return m_effects.emplace(file, std::move(effect)).first->second.get();
}

/// A chunk over samples of our own: SDL_mixer does not free them, and freeing the chunk first
/// (under the mixer's lock) guarantees the audio thread is done with them.
struct SdlMixerAudio::Sounding {
    const MixerLibrary* mix = nullptr;
    std::vector<uint8_t> samples;
    Mix_Chunk* chunk = nullptr;
    ~Sounding() {
        if (chunk) mix->FreeChunk(chunk);
    }
};

std::shared_ptr<SdlMixerAudio::Sounding> SdlMixerAudio::soundingFor(const std::string& file,
                                                                    const CompactEffect& effect) {
    if (std::shared_ptr<Sounding> sounding = m_sounding[file].lock()) return sounding;
    auto sounding = std::make_shared<Sounding>();
    sounding->mix = m_mix;
    sounding->samples.resize(effect.expandedBytes());
    effect.expand(sounding->samples.data());
    sounding->chunk =
        m_mix->QuickLoad_RAW(sounding->samples.data(), Uint32(sounding->samples.size()));
    if (!sounding->chunk) return nullptr;
    m_sounding[file] = sounding;
    return sounding;
}

void SdlMixerAudio::releaseStopped() {
    // A paused channel still counts as playing, so its samples stay.
    for (int ch = 0; ch < kChannels; ++ch)
        if (m_channelSound[size_t(ch)] && !m_mix->Playing(ch)) m_channelSound[size_t(ch)].reset();
    for (auto it = m_sounding.begin(); it != m_sounding.end();)
        it = it->second.expired() ? m_sounding.erase(it) : std::next(it);
}

// The choice may fall on a channel that is still playing, whose sound is then halted to make room.
// A negative result means that no channel may be used.
int SdlMixerAudio::takeChannel(const std::string& file) {
    int ch = m_voices.choose(file, [this](int c) { return m_mix->Playing(c) != 0; });
    if (ch >= 0 && m_mix->Playing(ch)) m_mix->HaltChannel(ch);
    return ch;
}

unsigned SdlMixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                   float gain) {
    AudioTrace::effect(file, loop, pitch, pan, gain);
    if (!m_open) return 0;
    if (file.empty()) {
        logf(LogLevel::Warning, "AUDIO", "playEffect: empty file name; nothing plays");
        return 0;
    }
    if (pitch != 1.0f)
        logf(LogLevel::Debug, "AUDIO", "[%s] pitch %g ignored (effects play at their own pitch)",
             file.c_str(), double(pitch));
    const CompactEffect* effect = effectFor(file);
    if (!effect) return 0;
    int ch = takeChannel(file);
    if (ch < 0) {
        logf(LogLevel::Debug, "AUDIO", "[%s] no free channel", file.c_str());
        return 0;
    }
    // Taken before the stopped channels let go, so a copy of a sound still playing shares it.
    std::shared_ptr<Sounding> sounding = soundingFor(file, *effect);
    releaseStopped();
    if (!sounding) {
        logf(LogLevel::Warning, "AUDIO", "[%s] cannot be played: %s", file.c_str(), Mix_GetError());
        return 0;
    }
    // Level and panning are set before the channel starts, so no buffer mixes at old values.
    m_channelGain[size_t(ch)] = AudioLevels::clampVolume(gain, "gain");
    m_mix->Volume(ch, AudioLevels::mixerVolume(m_effectsVolume * m_channelGain[size_t(ch)]));
    AudioLevels::Panning p = AudioLevels::panning(pan);
    m_mix->SetPanning(ch, p.left, p.right);
    if (m_mix->PlayChannel(ch, sounding->chunk, loop ? -1 : 0) < 0) {
        logf(LogLevel::Warning, "AUDIO", "[%s] cannot be played: %s", file.c_str(), Mix_GetError());
        return 0;
    }
    m_channelSound[size_t(ch)] = std::move(sounding);
    m_voices.started(ch, file);
    return ++m_nextId;
}

void SdlMixerAudio::stopAllEffects() {
    AudioTrace::call("stopAllEffects");
    if (!m_open) return;
    m_mix->HaltChannel(-1);
    releaseStopped();
}

void SdlMixerAudio::pauseAllEffects() {
    AudioTrace::call("pauseAllEffects");
    if (m_open) m_mix->Pause(-1);
}

void SdlMixerAudio::resumeAllEffects() {
    AudioTrace::call("resumeAllEffects");
    if (m_open) m_mix->Resume(-1);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    m_effectsVolume = AudioLevels::clampVolume(volume, "setEffectsVolume");
    AudioTrace::volume("setEffectsVolume", m_effectsVolume);
    if (!m_open) return;
    // Effects already sounding follow the new volume, each keeping its own gain.
    for (int ch = 0; ch < kChannels; ++ch)
        m_mix->Volume(ch, AudioLevels::mixerVolume(m_effectsVolume * m_channelGain[size_t(ch)]));
}

size_t SdlMixerAudio::keptEffectBytes() const {
    size_t bytes = 0;
    for (const auto& [file, effect] : m_effects)
        if (effect) bytes += effect->bytes();
    return bytes;
}

size_t SdlMixerAudio::soundingEffectBytes() const {
    size_t bytes = 0;
    for (const auto& [file, sounding] : m_sounding)
        if (std::shared_ptr<Sounding> s = sounding.lock()) bytes += s->samples.size();
    return bytes;
}

// Later calls on the object are still traced, but with m_open false they no longer reach the
// mixer.
void SdlMixerAudio::end() {
    AudioTrace::call("end");
    shutdown();
}

} // namespace ck
