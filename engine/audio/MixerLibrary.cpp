#include "engine/audio/MixerLibrary.h"

#include <dlfcn.h>

#include <future>
#include <mutex>

namespace ck {

const char* const kMixerLibraryFile = CK_MIXER_LIBRARY_FILE;

namespace {

template <typename Function>
bool find(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) error = std::string("has no ") + name + " (SDL_mixer older than 2.6?)";
    return function != nullptr;
}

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
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot be loaded";
        return std::nullopt;
    }
    std::optional<MixerLibrary> mix{std::in_place};
    if (!find(handle, "Mix_Init", mix->Init, error) ||
        !find(handle, "Mix_Quit", mix->Quit, error) ||
        !find(handle, "Mix_OpenAudioDevice", mix->OpenAudioDevice, error) ||
        !find(handle, "Mix_QuerySpec", mix->QuerySpec, error) ||
        !find(handle, "Mix_CloseAudio", mix->CloseAudio, error) ||
        !find(handle, "Mix_AllocateChannels", mix->AllocateChannels, error) ||
        !find(handle, "Mix_SetPostMix", mix->SetPostMix, error) ||
        !find(handle, "Mix_LoadWAV_RW", mix->LoadWAV_RW, error) ||
        !find(handle, "Mix_FreeChunk", mix->FreeChunk, error) ||
        !find(handle, "Mix_PlayChannel", mix->PlayChannel, error) ||
        !find(handle, "Mix_Playing", mix->Playing, error) ||
        !find(handle, "Mix_HaltChannel", mix->HaltChannel, error) ||
        !find(handle, "Mix_Pause", mix->Pause, error) ||
        !find(handle, "Mix_Resume", mix->Resume, error) ||
        !find(handle, "Mix_Volume", mix->Volume, error) ||
        !find(handle, "Mix_SetPanning", mix->SetPanning, error) ||
        !find(handle, "Mix_LoadMUS_RW", mix->LoadMUS_RW, error) ||
        !find(handle, "Mix_FreeMusic", mix->FreeMusic, error) ||
        !find(handle, "Mix_MusicDuration", mix->MusicDuration, error) ||
        !find(handle, "Mix_PlayMusic", mix->PlayMusic, error) ||
        !find(handle, "Mix_HaltMusic", mix->HaltMusic, error) ||
        !find(handle, "Mix_PauseMusic", mix->PauseMusic, error) ||
        !find(handle, "Mix_ResumeMusic", mix->ResumeMusic, error) ||
        !find(handle, "Mix_VolumeMusic", mix->VolumeMusic, error))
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
