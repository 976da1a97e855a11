#pragma once
#include "bridge/HostActivity.h"

#include <ctime>
#include <functional>
#include <string>

namespace ck {

/// The host of the desktop window build. Nothing here stops the game behind a system dialog:
/// "showExitPop" asks in the game (a tick to leave, a cross to stay); "showLoadingBar" shows
/// the wait cursor; "sharePhoto" copies the picture into the user's pictures folder, logs
/// where, shows a short "saved" badge in the game and reports the share as done;
/// "isConnected" looks for a network interface other than loopback that is up. The ad
/// networks served through the host elsewhere (StartApp, AppLovin) do not exist here.
class DesktopHost : public HostActivity {
public:
    /// The pieces that reach the desktop; tests replace them.
    struct Hooks {
        /// Asks whether to leave; calls `leave` when the answer is yes.
        std::function<void(std::function<void()> leave)> askToLeave;
        /// Tells the player the picture was kept (at `path`).
        std::function<void(const std::string& path)> pictureSaved;
        /// Shows (true) or takes away (false) the busy indicator.
        std::function<void(bool busy)> setBusy;
        /// Wall-clock time, for the picture's name.
        std::function<std::time_t()> now;
        /// Whether the machine is on a network.
        std::function<bool()> online;
    };

    /// The game's exit question and "saved" badge, SDL's wait cursor, the system clock and
    /// the network interfaces.
    DesktopHost();
    explicit DesktopHost(Hooks hooks);

    bool hasMethod(const std::string& name, const std::string& signature) override;
    void callVoid(const std::string& name) override;
    bool callBool(const std::string& name) override;
    void callVoidWithString(const std::string& name, const std::string& arg) override;

private:
    void sharePhoto(const std::string& path);
    /// Copies the picture into `folder` under a name of its own (the time it was taken).
    void savePicture(const std::string& path, const std::string& folder);
    Hooks m_hooks;
};

/// Makes the desktop host the one in use (the window build calls this at start).
void installDesktopHost();

} // namespace ck
