#pragma once
#include <functional>
#include <string>

namespace ck {

/// Whether a D-Bus session bus can be there for this process, by libdbus's own rules: an
/// address in DBUS_SESSION_BUS_ADDRESS (`address`, null when unset), or else the user's socket
/// `runtimeDir`/bus (`runtimeDir` is XDG_RUNTIME_DIR, null when unset; `userSocket` says
/// whether a path is a socket of this user). Without either, libdbus would fork dbus-launch
/// to start a bus: start-up time, and where dbus-launch is installed a bus daemon left
/// running after the game.
bool sessionBusExpected(const char* address, const char* runtimeDir,
                        const std::function<bool(const std::string& path)>& userSocket);

/// While it lives, a process with no session bus points libdbus at none (an address nothing
/// listens on), so SDL's D-Bus features (input methods, the screensaver inhibit) are off for
/// this run at once instead of starting a bus. Made around SDL_Init, before any other thread
/// starts (threads started meanwhile must not read the environment); the environment is as
/// it was afterwards, for the programs the game starts.
class NoSessionBusLaunch {
public:
    NoSessionBusLaunch();
    ~NoSessionBusLaunch();
    NoSessionBusLaunch(const NoSessionBusLaunch&) = delete;
    NoSessionBusLaunch& operator=(const NoSessionBusLaunch&) = delete;

    /// What DBUS_SESSION_BUS_ADDRESS holds meanwhile: a socket path that cannot be one.
    static constexpr const char* kNoBusAddress = "unix:path=/dev/null";

private:
    bool m_set = false;
    // An empty variable reads as unset; it is put back as it was.
    bool m_hadValue = false;
    std::string m_oldValue;
};

} // namespace ck
