/*
 * Fills one table of SDL_mixer functions and shares it with the whole process through a single
 * future. The load runs once, either on a thread started ahead of time or inside the first call
 * that asks for the table, and its outcome, success or failure, is what every later caller gets.
 * In the browser build the table is filled from functions linked into the program, and the early
 * start does nothing.
 */
#include "engine/audio/MixerLibrary.h"

#ifndef __EMSCRIPTEN__
#include "engine/platform/SharedLibrary.h"
#endif

#include <future>
#include <mutex>

namespace ck {

const char* const kMixerLibraryFile = CK_MIXER_LIBRARY_FILE;

namespace {

// The error is kept beside the library because a failed load is not tried again: later callers
// still need the reason.
struct Loaded {
    std::optional<MixerLibrary> library;
    std::string error;
};

Loaded load() {
    Loaded loaded;
    loaded.library = loadMixerLibrary(kMixerLibraryFile, loaded.error);
    return loaded;
}

std::mutex g_mutex;
std::shared_future<Loaded> g_loading; // guarded by g_mutex

// Only the first call's `how` counts. A deferred load runs in the first get(), while a get() after
// an async start waits for that thread. The future is returned by copy so that waiting happens
// outside the lock.
std::shared_future<Loaded> loading(std::launch how) {
    std::lock_guard lock(g_mutex);
    if (!g_loading.valid()) g_loading = std::async(how, load).share();
    return g_loading;
}

} // namespace

#ifdef __EMSCRIPTEN__
// The browser build links SDL_mixer into the program: there is no library to load.
std::optional<MixerLibrary> loadMixerLibrary(const std::string&, std::string&) {
    // Filled by position, so the order must match the struct's members. Pause and Resume have the
    // same type, so swapping them would still compile.
    return MixerLibrary{Mix_Init,        Mix_Quit,          Mix_OpenAudioDevice,
                        Mix_QuerySpec,   Mix_CloseAudio,    Mix_AllocateChannels,
                        Mix_SetPostMix,  Mix_LoadWAV_RW,    Mix_QuickLoad_RAW,
                        Mix_FreeChunk,   Mix_PlayChannel,   Mix_Playing,
                        Mix_HaltChannel, Mix_Pause,         Mix_Resume,
                        Mix_Volume,      Mix_SetPanning,    Mix_LoadMUS_RW,
                        Mix_FreeMusic,   Mix_MusicDuration, Mix_PlayMusic,
                        Mix_HaltMusic,   Mix_PauseMusic,    Mix_ResumeMusic,
                        Mix_VolumeMusic};
}
#else
std::optional<MixerLibrary> loadMixerLibrary(const std::string& file, std::string& error) {
    void* handle = openSharedLibrary(file, error);
    if (!handle) return std::nullopt;
    auto find = [&](const char* name, auto& function) {
        return findFunction(handle, name, function, error, "SDL_mixer older than 2.6?");
    };
    std::optional<MixerLibrary> mix{std::in_place};
    // The chain stops at the first function not found, so a half-filled table is never handed out.
    if (!find("Mix_Init", mix->Init) || !find("Mix_Quit", mix->Quit) ||
        !find("Mix_OpenAudioDevice", mix->OpenAudioDevice) ||
        !find("Mix_QuerySpec", mix->QuerySpec) || !find("Mix_CloseAudio", mix->CloseAudio) ||
        !find("Mix_AllocateChannels", mix->AllocateChannels) ||
        !find("Mix_SetPostMix", mix->SetPostMix) || !find("Mix_LoadWAV_RW", mix->LoadWAV_RW) ||
        !find("Mix_QuickLoad_RAW", mix->QuickLoad_RAW) || !find("Mix_FreeChunk", mix->FreeChunk) ||
        !find("Mix_PlayChannel", mix->PlayChannel) || !find("Mix_Playing", mix->Playing) ||
        !find("Mix_HaltChannel", mix->HaltChannel) || !find("Mix_Pause", mix->Pause) ||
        !find("Mix_Resume", mix->Resume) || !find("Mix_Volume", mix->Volume) ||
        !find("Mix_SetPanning", mix->SetPanning) || !find("Mix_LoadMUS_RW", mix->LoadMUS_RW) ||
        !find("Mix_FreeMusic", mix->FreeMusic) || !find("Mix_MusicDuration", mix->MusicDuration) ||
        !find("Mix_PlayMusic", mix->PlayMusic) || !find("Mix_HaltMusic", mix->HaltMusic) ||
        !find("Mix_PauseMusic", mix->PauseMusic) || !find("Mix_ResumeMusic", mix->ResumeMusic) ||
        !find("Mix_VolumeMusic", mix->VolumeMusic))
        return std::nullopt;
    return mix;
}
#endif

void loadMixerInBackground() {
#ifndef __EMSCRIPTEN__
    // The returned copy can be dropped without waiting for the thread, since g_loading still holds
    // the shared state.
    loading(std::launch::async);
#endif
}

const MixerLibrary* mixerLibrary(std::string* error) {
    // Kept for the process by g_loading, so the pointer stays good.
    const Loaded& loaded = loading(std::launch::deferred).get();
    if (error) *error = loaded.error;
    return loaded.library ? &*loaded.library : nullptr;
}

} // namespace ck
