#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

namespace ck {

const char* const kCurlLibraryFile = CK_CURL_LIBRARY_FILE;

namespace {

template <typename Function>
bool find(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) error = std::string("has no ") + name + " (libcurl older than 7.85?)";
    return function != nullptr;
}

} // namespace

std::optional<CurlLibrary> loadCurlLibrary(const std::string& file, std::string& error) {
    // Global: libcurl's own dependencies resolve as if it had been linked.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot be loaded";
        return std::nullopt;
    }
    std::optional<CurlLibrary> curl{std::in_place};
    if (!find(handle, "curl_global_init", curl->global_init, error) ||
        !find(handle, "curl_easy_init", curl->easy_init, error) ||
        !find(handle, "curl_easy_setopt", curl->easy_setopt, error) ||
        !find(handle, "curl_easy_getinfo", curl->easy_getinfo, error) ||
        !find(handle, "curl_easy_strerror", curl->easy_strerror, error) ||
        !find(handle, "curl_easy_cleanup", curl->easy_cleanup, error) ||
        !find(handle, "curl_slist_append", curl->slist_append, error) ||
        !find(handle, "curl_slist_free_all", curl->slist_free_all, error) ||
        !find(handle, "curl_multi_init", curl->multi_init, error) ||
        !find(handle, "curl_multi_add_handle", curl->multi_add_handle, error) ||
        !find(handle, "curl_multi_remove_handle", curl->multi_remove_handle, error) ||
        !find(handle, "curl_multi_perform", curl->multi_perform, error) ||
        !find(handle, "curl_multi_info_read", curl->multi_info_read, error) ||
        !find(handle, "curl_multi_poll", curl->multi_poll, error) ||
        !find(handle, "curl_multi_wakeup", curl->multi_wakeup, error) ||
        !find(handle, "curl_multi_cleanup", curl->multi_cleanup, error))
        return std::nullopt;
    // Counted by curl, and safe from any thread since 7.84.
    if (CURLcode rc = curl->global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        error = "curl_global_init failed (" + std::to_string(int(rc)) + ")";
        return std::nullopt;
    }
    return curl;
}

} // namespace ck
