#pragma once
#include <curl/curl.h>

#include <optional>
#include <string>

namespace ck {

/// The libcurl functions the HTTP client calls, found in the library at run time: the game's
/// window never waits for libcurl and the two dozen libraries it brings (TLS, Kerberos, LDAP,
/// ...) to be mapped; the HTTP worker loads them when the first request is sent.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
};

/// The file the build found libcurl in, by its shared-object name ("libcurl.so.4").
extern const char* const kCurlLibraryFile;

/// Loads `file` (kept loaded for the rest of the process: curl cannot be unloaded safely),
/// finds every function and initialises curl. Empty when any step fails, with `error` saying
/// which in one line.
std::optional<CurlLibrary> loadCurlLibrary(const std::string& file, std::string& error);

} // namespace ck
