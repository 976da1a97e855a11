#pragma once
#include "bridge/HostActivity.h"

#include <ctime>
#include <functional>
#include <string>

struct ifaddrs;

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
    Hooks m_hooks;
};

/// Makes the desktop host the one in use (the window build calls this at start).
void installDesktopHost();

/// Where pictures go: $XDG_PICTURES_DIR, else XDG_PICTURES_DIR of the user's user-dirs.dirs
/// ($XDG_CONFIG_HOME, else ~/.config), else ~/Pictures. Empty when no home folder is known.
std::string picturesFolder();
/// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, "$HOME/" expanded to `home`;
/// empty when the file does not set it to an absolute or $HOME-relative folder.
std::string userDirsPictures(const std::string& text, const std::string& home);
/// "Cupcake-Kitchen-YYYYMMDD-HHMMSS.png" at `when`, local time; the `copy`-th picture of the
/// same second (2, 3, ...) gets "-2", "-3" before the extension.
std::string pictureFileName(std::time_t when, int copy = 1);
/// Whether the list has an interface that is up and running and not loopback.
bool anyNetworkInterfaceUp(const ifaddrs* list);

} // namespace ck
