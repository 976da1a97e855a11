/*
 * Opens links, shows message boxes and picks the data folder through SDL. The constructor settles
 * the folder once and makes it; later calls report to both the log and the trace. On Linux,
 * `openURL` first asks `findProgramOnPath` for the link opener and gives up before reaching SDL if
 * there is none.
 */
#include "engine/platform/SdlPlatform.h"

#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

#include <SDL.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {
constexpr const char* kFallbackDir = "/tmp/ck-data/";
// Used only in the Linux branch of `openURL`; the attribute keeps other builds from warning.
[[maybe_unused]] constexpr const char* kLinkOpener = "xdg-open";
} // namespace

// Tries the PATH entries from left to right and returns the first match. A name with a slash is
// refused, since it would be a path and not a name to search for.
std::string findProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos) return {};
    std::string all = path;
    size_t start = 0;
    // `<=` also visits the empty entry after a trailing colon: "/bin:" has length 5, so the second
    // pass starts at 5, and start = 6 then ends the loop.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        start = end + 1;
        // An empty entry is the current folder, which is no place to run links from.
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate = dir + "/" + name;
        struct stat st {};
        // `stat` follows links, so a link to a program counts. The type check is needed because
        // folders usually have execute permission too.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

SdlPlatform::SdlPlatform(const std::string& dataDir) {
    if (!dataDir.empty()) {
        m_dir = dataDir;
    } else if (char* pref = SDL_GetPrefPath("CupcakeKitchen", "cupcake-kitchen")) {
        // SDL allocated this string, so it is copied before being freed.
        m_dir = pref;
        SDL_free(pref);
    } else {
        logf(LogLevel::Error, "PLATFORM", "no preferences folder (%s); using %s", SDL_GetError(),
             kFallbackDir);
        m_dir = kFallbackDir;
    }
    if (m_dir.back() != '/') m_dir += '/';
    makeDirectories(m_dir);
    logf(LogLevel::Debug, "PLATFORM", "[%s] writable directory", m_dir.c_str());
}

bool SdlPlatform::openURL(const std::string& url) {
#if defined(__linux__)
    // SDL hands links to xdg-open in a grandchild it never hears from again, so it says
    // "opened" even when there is no such program: look for it first.
    if (findProgramOnPath(kLinkOpener).empty()) {
        logf(LogLevel::Error, "PLATFORM", "[%s] cannot open URL: no %s on the PATH", url.c_str(),
             kLinkOpener);
        Trace::instance().event("url", {{"url", url}, {"opened", false}});
        return false;
    }
#endif
    bool opened = SDL_OpenURL(url.c_str()) == 0;
    if (opened)
        logf(LogLevel::Info, "PLATFORM", "[%s] opened", url.c_str());
    else
        logf(LogLevel::Error, "PLATFORM", "[%s] cannot open URL: %s", url.c_str(), SDL_GetError());
    Trace::instance().event("url", {{"url", url}, {"opened", opened}});
    return opened;
}

void SdlPlatform::messageBox(const std::string& title, const std::string& text) {
    // Traced and logged first, because the SDL call blocks until the box is closed.
    Trace::instance().event("messagebox", {{"title", title}, {"text", text}});
    logf(LogLevel::Info, "PLATFORM", "message box [%s] %s", title.c_str(), text.c_str());
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                 m_window) != 0)
        logf(LogLevel::Error, "PLATFORM", "[%s] cannot show message box: %s", title.c_str(),
             SDL_GetError());
}

} // namespace ck
