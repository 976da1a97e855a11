#include "engine/audio/MixerLibrary.h"

#include "engine/platform/SharedLibrary.h"

#include <future>
#include <mutex>

namespace ck {

const char* const kMixerLibraryFile = CK_MIXER_LIBRARY_FILE;

namespace {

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

std::shared_future<Loaded> loading(std::launch how) {
    std::lock_guard lock(g_mutex);
    if (!g_loading.valid()) g_loading = std::async(how, load).share();
    return g_loading;
}

} // namespace

std::optional<MixerLibrary> loadMixerLibrary(const std::string& file, std::string& error) {
    void* handle = openSharedLibrary(file, error);
    if (!handle) return std::nullopt;
    auto find = [&](const char* name, auto& function) {
        return findFunction(handle, name, function, error, "SDL_mixer older than 2.6?");
    };
    std::optional<MixerLibrary> mix{std::in_place};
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

void loadMixerInBackground() {
    loading(std::launch::async);
}

const MixerLibrary* mixerLibrary(std::string* error) {
    // Kept for the process by g_loading, so the pointer stays good.
    const Loaded& loaded = loading(std::launch::deferred).get();
    if (error) *error = loaded.error;
    return loaded.library ? &*loaded.library : nullptr;
}

} // namespace ck
