/*
 * Opens libcurl at run time, fills a table with the functions it needs and initialises curl
 * through that table. The caller gets either a table with every pointer set, or nothing and a
 * reason in `error`.
 */
#include "engine/net/CurlLibrary.h"

#include "engine/platform/SharedLibrary.h"

namespace ck {

const char* const kCurlLibraryFile = CK_CURL_LIBRARY_FILE;

std::optional<CurlLibrary> loadCurlLibrary(const std::string& file, std::string& error) {
    // The handle is not closed again here, so the function pointers stay valid after the return.
    void* handle = openSharedLibrary(file, error);
    if (!handle) return std::nullopt;
    auto find = [&](const char* name, auto& function) {
        return findFunction(handle, name, function, error, "libcurl older than 7.85?");
    };
    // Built in place so that the lookups write straight into its members. The chain stops at the
    // first name that is not found, and global_init is called only once it has been looked up.
    std::optional<CurlLibrary> curl{std::in_place};
    if (!find("curl_global_init", curl->global_init) || !find("curl_easy_init", curl->easy_init) ||
        !find("curl_easy_setopt", curl->easy_setopt) ||
        !find("curl_easy_getinfo", curl->easy_getinfo) ||
        !find("curl_easy_strerror", curl->easy_strerror) ||
        !find("curl_easy_cleanup", curl->easy_cleanup) ||
        !find("curl_slist_append", curl->slist_append) ||
        !find("curl_slist_free_all", curl->slist_free_all) ||
        !find("curl_multi_init", curl->multi_init) ||
        !find("curl_multi_add_handle", curl->multi_add_handle) ||
        !find("curl_multi_remove_handle", curl->multi_remove_handle) ||
        !find("curl_multi_perform", curl->multi_perform) ||
        !find("curl_multi_info_read", curl->multi_info_read) ||
        !find("curl_multi_poll", curl->multi_poll) ||
        !find("curl_multi_wakeup", curl->multi_wakeup) ||
        !find("curl_multi_cleanup", curl->multi_cleanup))
        return std::nullopt;
    // Counted by curl, and safe from any thread since 7.84.
    if (CURLcode rc = curl->global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        error = "curl_global_init failed (" + std::to_string(int(rc)) + ")";
        return std::nullopt;
    }
    return curl;
}

} // namespace ck
