/*
 * Decides whether a D-Bus session bus can be expected and, if not, overrides the bus address
 * variable for the lifetime of one object. The constructor records the old state, which the
 * destructor needs to put it back.
 */
#include "desktop/SessionBus.h"

#include "engine/platform/Log.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {

bool sessionBusExpected(const char* address, const char* runtimeDir,
                        const std::function<bool(const std::string& path)>& userSocket) {
    // An empty variable counts as unset, as libdbus reads it.
    if (address && *address) return true;
    if (!runtimeDir) return false;
    return userSocket(std::string(runtimeDir) + "/bus");
}

NoSessionBusLaunch::NoSessionBusLaunch() {
    auto userSocket = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
    };
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (sessionBusExpected(address, std::getenv("XDG_RUNTIME_DIR"), userSocket)) return;
    m_hadValue = address != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (address) m_oldValue = address;
    m_set = ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1) == 0;
    logf(LogLevel::Debug, "DBUS",
         "no session bus (no DBUS_SESSION_BUS_ADDRESS, no $XDG_RUNTIME_DIR/bus): input "
         "methods and the screensaver inhibit are off, no bus is started");
}

NoSessionBusLaunch::~NoSessionBusLaunch() {
    // Nothing to undo when a bus was expected or setenv failed.
    if (!m_set) return;
    if (m_hadValue)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_oldValue.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace ck
