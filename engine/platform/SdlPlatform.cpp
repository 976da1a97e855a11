#include "engine/platform/SdlPlatform.h"

#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

#include <SDL.h>

namespace ck {
namespace {
constexpr const char* kFallbackDir = "/tmp/ck-data/";
} // namespace

SdlPlatform::SdlPlatform(const std::string& dataDir) {
    if (!dataDir.empty()) {
        m_dir = dataDir;
    } else if (char* pref = SDL_GetPrefPath("CupcakeKitchen", "cupcake-kitchen")) {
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
    bool opened = SDL_OpenURL(url.c_str()) == 0;
    if (opened)
        logf(LogLevel::Info, "PLATFORM", "[%s] opened", url.c_str());
    else
        logf(LogLevel::Error, "PLATFORM", "[%s] cannot open URL: %s", url.c_str(), SDL_GetError());
    Trace::instance().event("url", {{"url", url}, {"opened", opened}});
    return opened;
}

void SdlPlatform::messageBox(const std::string& title, const std::string& text) {
    Trace::instance().event("messagebox", {{"title", title}, {"text", text}});
    logf(LogLevel::Info, "PLATFORM", "message box [%s] %s", title.c_str(), text.c_str());
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                 m_window) != 0)
        logf(LogLevel::Error, "PLATFORM", "[%s] cannot show message box: %s", title.c_str(),
             SDL_GetError());
}

} // namespace ck
