#pragma once
#include <SDL_mixer.h>

#include <optional>
#include <string>

namespace ck {

/// The SDL_mixer functions the audio engine calls, found in the library at run time: SDL_mixer
/// brings its decoders and their libraries (FluidSynth, GLib, libsndfile, JACK, ...), and the
/// window need not wait for them to be mapped before its first frame.
struct MixerLibrary {
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_SetPostMix) SetPostMix = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_SetPanning) SetPanning = nullptr;
    decltype(&Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
    decltype(&Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&Mix_MusicDuration) MusicDuration = nullptr;
    decltype(&Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
    decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
};

/// The file the build found SDL_mixer in, by its shared-object name.
extern const char* const kMixerLibraryFile;

/// Loads `file` (kept loaded for the rest of the process) and finds every function. Empty
/// when it cannot, with `error` saying why in one line.
std::optional<MixerLibrary> loadMixerLibrary(const std::string& file, std::string& error);

/// Starts loading SDL_mixer on a thread of its own, so it is ready when the audio opens.
/// Call it where nothing else loads a library meanwhile: the dynamic loader does one at a time.
void loadMixerInBackground();

/// SDL_mixer, loaded on first use (or waited for, when loading in the background); null when
/// it cannot be loaded, with `error` (if given) saying why.
const MixerLibrary* mixerLibrary(std::string* error = nullptr);

} // namespace ck
