#include "desktop/DesktopHost.h"

#include "bridge/CommanBridge.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/RunControl.h"
#include "scenes/ExitOverlay.h"
#include "scenes/SavedNotice.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace ck {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "HOST";
constexpr const char* kPicturePrefix = "Cupcake-Kitchen-";
// Pictures of the same second are numbered up to this.
constexpr int kMaxSameNameCopies = 99;
// The wait cursor goes away by itself if no picture arrives (a failed capture never sends one).
constexpr Uint32 kBusyTimeoutMs = 10000;

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::atomic<unsigned> g_busyRound{0};

void sdlSetBusy(bool busy) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    static SDL_Cursor* wait = nullptr;
    unsigned round = ++g_busyRound;
    if (!busy) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        return;
    }
    if (!wait) wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    if (wait) SDL_SetCursor(wait);
    SDL_AddTimer(
        kBusyTimeoutMs,
        [](Uint32, void* param) -> Uint32 {
            auto armed = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param));
            MainThreadQueue::instance().post([armed] {
                if (g_busyRound.load() == armed) sdlSetBusy(false);
            });
            return 0;
        },
        reinterpret_cast<void*>(uintptr_t(round)));
}

bool systemOnline() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        logf(LogLevel::Warning, kTag, "isConnected: cannot list network interfaces: %s",
             std::strerror(errno));
        return false;
    }
    bool up = anyNetworkInterfaceUp(list);
    freeifaddrs(list);
    return up;
}

enum class Copy { Done, NameTaken, Failed };

/// Copies `from` to a new file `to`, never over an existing one; on failure nothing is left
/// behind and `why` says what went wrong.
Copy copyToNewFile(const std::string& from, const std::string& to, std::string& why) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        why = std::string("cannot read the picture: ") + std::strerror(errno);
        return Copy::Failed;
    }
    // "x": made here or not at all, so an earlier copy of the same name is never overwritten.
    std::FILE* out = std::fopen(to.c_str(), "wbx");
    if (!out) {
        int err = errno;
        std::fclose(in);
        if (err == EEXIST) return Copy::NameTaken;
        why = std::strerror(err);
        return Copy::Failed;
    }
    char buf[1 << 16];
    bool ok = true;
    for (size_t got; ok && (got = std::fread(buf, 1, sizeof buf, in)) > 0;)
        ok = std::fwrite(buf, 1, got, out) == got;
    if (std::ferror(in)) ok = false;
    if (!ok) why = std::strerror(errno);
    std::fclose(in);
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) std::remove(to.c_str());
    return ok ? Copy::Done : Copy::Failed;
}

} // namespace

DesktopHost::DesktopHost()
    : DesktopHost(Hooks{[](std::function<void()> leave) { ExitOverlay::show(std::move(leave)); },
                        SavedNotice::show, sdlSetBusy, [] { return std::time(nullptr); },
                        systemOnline}) {}

DesktopHost::DesktopHost(Hooks hooks) : m_hooks(std::move(hooks)) {}

bool DesktopHost::hasMethod(const std::string& name, const std::string& signature) {
    return (name == "showExitPop" && signature == kVoidSignature) ||
           (name == "showLoadingBar" && signature == kVoidSignature) ||
           (name == "sharePhoto" && signature == kStringArgSignature) ||
           (name == "isConnected" && signature == kBoolSignature);
}

void DesktopHost::callVoid(const std::string& name) {
    traceHostCall(name, kVoidSignature);
    if (name == "showExitPop") {
        if (m_hooks.askToLeave) m_hooks.askToLeave([] { requestQuit(); });
    } else if (name == "showLoadingBar") {
        if (m_hooks.setBusy) m_hooks.setBusy(true);
    } else {
        logf(LogLevel::Debug, kTag, "[%s] not on the desktop: skipped", name.c_str());
    }
}

bool DesktopHost::callBool(const std::string& name) {
    traceHostCall(name, kBoolSignature);
    if (name == "isConnected") return m_hooks.online && m_hooks.online();
    logf(LogLevel::Debug, kTag, "[%s] not on the desktop: false", name.c_str());
    return false;
}

void DesktopHost::callVoidWithString(const std::string& name, const std::string& arg) {
    traceHostCall(name, kStringArgSignature, arg);
    if (name == "sharePhoto") {
        sharePhoto(arg);
        return;
    }
    logf(LogLevel::Debug, kTag, "[%s] not on the desktop: skipped", name.c_str());
}

void DesktopHost::sharePhoto(const std::string& path) {
    if (m_hooks.setBusy) m_hooks.setBusy(false);
    // The game waits for this before it takes another picture, whatever happens here.
    struct ShareDone {
        ~ShareDone() {
            MainThreadQueue::instance().post([] { CommanBridge::getInstance()->shareDone(); });
        }
    } done;

    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        logf(LogLevel::Error, kTag, "sharePhoto: [%s] is not a picture file", path.c_str());
        return;
    }
    std::string folder = picturesFolder();
    if (folder.empty()) {
        logMessage(LogLevel::Error, kTag, "sharePhoto: no home folder to put the picture in");
        return;
    }
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        logf(LogLevel::Error, kTag, "sharePhoto: cannot make the pictures folder [%s]",
             folder.c_str());
        return;
    }
    std::time_t now = m_hooks.now ? m_hooks.now() : std::time(nullptr);
    for (int n = 1; n <= kMaxSameNameCopies; ++n) {
        std::string dest = (fs::path(folder) / pictureFileName(now, n)).string();
        std::string why;
        Copy result = copyToNewFile(path, dest, why);
        if (result == Copy::Done) {
            logf(LogLevel::Info, kTag, "sharePhoto: picture saved as [%s]", dest.c_str());
            if (m_hooks.pictureSaved) m_hooks.pictureSaved(dest);
            return;
        }
        if (result == Copy::Failed) {
            logf(LogLevel::Error, kTag, "sharePhoto: cannot copy [%s] to [%s]: %s", path.c_str(),
                 dest.c_str(), why.c_str());
            return;
        }
    }
    logf(LogLevel::Error, kTag, "sharePhoto: [%s] already holds %d pictures of that second",
         folder.c_str(), kMaxSameNameCopies);
}

void installDesktopHost() {
    HostActivity::setInstance(std::make_unique<DesktopHost>());
}

std::string userDirsPictures(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (line.compare(start, key.size(), key) != 0) continue;
        std::string raw = line.substr(start + key.size());
        // The file is written shell-style: a double-quoted value, backslash escapes.
        if (raw.size() < 2 || raw.front() != '"') continue;
        std::string value;
        bool closed = false;
        for (size_t i = 1; i < raw.size(); ++i) {
            char c = raw[i];
            if (c == '\\' && i + 1 < raw.size()) {
                value += raw[++i];
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value += c;
            }
        }
        if (!closed) continue;
        constexpr std::string_view homeVar = "$HOME";
        if (value.compare(0, homeVar.size(), homeVar) == 0 &&
            (value.size() == homeVar.size() || value[homeVar.size()] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(homeVar.size());
        } else if (value.empty() || value.front() != '/') {
            continue; // neither absolute nor under $HOME: not a folder the format allows
        }
        result = value; // the last assignment wins, as when the shell reads the file
    }
    return result;
}

std::string picturesFolder() {
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env) {
        if (*env == '/') return env;
        logf(LogLevel::Warning, kTag, "XDG_PICTURES_DIR [%s] is not an absolute folder: ignored",
             env);
    }
    std::string home = homeFolder();
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (!home.empty())
        config = home + "/.config";
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            std::string dir = userDirsPictures(text.str(), home);
            if (!dir.empty()) return dir;
        }
    }
    return home.empty() ? std::string() : home + "/Pictures";
}

std::string pictureFileName(std::time_t when, int copy) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string(kPicturePrefix) + stamp;
    if (copy > 1) name += "-" + std::to_string(copy);
    return name + ".png";
}

bool anyNetworkInterfaceUp(const ifaddrs* list) {
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        unsigned flags = i->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) return true;
    }
    return false;
}

} // namespace ck
