/*
 * Answers the game's host calls by name: each call is traced, then handed to a replaceable hook or
 * to the picture-saving code. The wait cursor ties two of them together, since showLoadingBar
 * turns it on and sharePhoto turns it off before copying. The end of a share and the cursor's
 * timeout both reach the game through the main thread queue. An empty hook is tolerated, and a
 * missing clock falls back to the system time.
 */
#include "desktop/DesktopHost.h"

#include "bridge/CommanBridge.h"
#include "desktop/NetworkProbe.h"
#include "desktop/PicturesFolder.h"
#include "desktop/SavedPicture.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/RunControl.h"
#include "scenes/ExitOverlay.h"
#include "scenes/SavedNotice.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace ck {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "HOST";
// Pictures of the same second are numbered up to this.
constexpr int kMaxSameNameCopies = 99;
// The wait cursor goes away by itself if no picture arrives (a failed capture never sends one).
constexpr Uint32 kBusyTimeoutMs = 10000;

// Goes up with each cursor change, so a timeout can tell whether its own wait is still the latest
// one.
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
    // SDL runs timer callbacks on a thread of its own, so this one only posts to the main thread.
    // The round travels inside the pointer value, leaving nothing to free. Example: show is round
    // 1, hide 2, show again 3; the first timer finds 3 instead of 1 and leaves the newer cursor
    // alone.
    SDL_AddTimer(
        kBusyTimeoutMs,
        [](Uint32, void* param) -> Uint32 {
            auto armed = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param));
            MainThreadQueue::instance().post([armed] {
                if (g_busyRound.load() == armed) sdlSetBusy(false);
            });
            // Zero stops the timer from repeating.
            return 0;
        },
        reinterpret_cast<void*>(uintptr_t(round)));
}

/// The pictures folder, made when missing; empty (and logged) when there is none.
std::string madePicturesFolder() {
    std::string folder = picturesFolder();
    if (folder.empty()) {
        logMessage(LogLevel::Error, kTag, "sharePhoto: no home folder to put the picture in");
        return {};
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // This check decides, not the result of the creation: a folder that already existed passes,
    // and a plain file of that name fails.
    if (!fs::is_directory(folder, ec)) {
        logf(LogLevel::Error, kTag, "sharePhoto: cannot make the pictures folder [%s]",
             folder.c_str());
        return {};
    }
    return folder;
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
    // Without an online hook the answer is false.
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
    // Comes before the checks below, so a share that fails also takes the wait cursor away.
    if (m_hooks.setBusy) m_hooks.setBusy(false);
    // The game waits for this before it takes another picture, whatever happens here.
    struct ShareDone {
        // Runs on each way out of sharePhoto, early returns included, and after savePicture has
        // finished.
        ~ShareDone() {
            MainThreadQueue::instance().post([] { CommanBridge::getInstance()->shareDone(); });
        }
    } done;

    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        logf(LogLevel::Error, kTag, "sharePhoto: [%s] is not a picture file", path.c_str());
        return;
    }
    std::string folder = madePicturesFolder();
    if (!folder.empty()) savePicture(path, folder);
}

void DesktopHost::savePicture(const std::string& path, const std::string& folder) {
    // Read once, so the attempts below share one time and differ only in their number.
    std::time_t now = m_hooks.now ? m_hooks.now() : std::time(nullptr);
    for (int n = 1; n <= kMaxSameNameCopies; ++n) {
        std::string dest = (fs::path(folder) / pictureFileName(now, n)).string();
        std::string why;
        // Done and Failed both end the loop; any other result tries the next number. If 1 and 2
        // give such a result, the picture is kept under number 3.
        CopyResult result = copyToNewFile(path, dest, why);
        if (result == CopyResult::Done) {
            logf(LogLevel::Info, kTag, "sharePhoto: picture saved as [%s]", dest.c_str());
            if (m_hooks.pictureSaved) m_hooks.pictureSaved(dest);
            return;
        }
        if (result == CopyResult::Failed) {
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

} // namespace ck
