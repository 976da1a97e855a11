/*
 * Checks how the program decides whether a D-Bus session bus is there, and what it does to the
 * environment when there is none. The decision, sessionBusExpected, is tested through a table with
 * a fake socket lookup, so it needs no real bus. NoSessionBusLaunch is then tested against the
 * real process environment, with temporary runtime folders and a real Unix socket. Scopes matter
 * in those tests, as the guard changes the environment while it lives and puts it back when it
 * ends.
 */
#include "desktop/SessionBus.h"

#include "desktop/DesktopTestSupport.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ck {
namespace {

struct BusCase {
    const char* name;
    const char* address;    // DBUS_SESSION_BUS_ADDRESS, null: unset
    const char* runtimeDir; // XDG_RUNTIME_DIR, null: unset
    // Paths that the fake lookup reports as sockets; any other path is answered with no.
    std::set<std::string> userSockets;
    bool expected;
};

TEST(SessionBus, ABusIsExpectedFromAnAddressOrTheUsersRuntimeSocket) {
    const std::vector<BusCase> cases = {
        {"address given", "unix:path=/run/user/1000/bus", nullptr, {}, true},
        {"address given, no socket", "unix:abstract=/tmp/dbus-x", "/run/user/1000", {}, true},
        {"address and socket", "unix:path=/x", "/run/user/1000", {"/run/user/1000/bus"}, true},
        {"only the runtime socket", nullptr, "/run/user/1000", {"/run/user/1000/bus"}, true},
        {"empty address reads as unset", "", "/run/user/1000", {"/run/user/1000/bus"}, true},
        {"nothing at all", nullptr, nullptr, {}, false},
        {"runtime folder without a bus", nullptr, "/run/user/1000", {}, false},
        {"socket elsewhere", nullptr, "/run/user/1000", {"/run/user/1001/bus"}, false},
        {"empty address, no runtime folder", "", nullptr, {"/run/user/1000/bus"}, false},
        {"empty address, runtime folder without a bus", "", "/run/user/1000", {}, false},
    };
    for (const BusCase& c : cases) {
        std::vector<std::string> asked;
        // Stands in for the file system and notes each path it is asked about, so the test can
        // check the questions as well as the answer.
        auto userSocket = [&](const std::string& path) {
            asked.push_back(path);
            return c.userSockets.count(path) > 0;
        };
        EXPECT_EQ(sessionBusExpected(c.address, c.runtimeDir, userSocket), c.expected) << c.name;
        // Only the runtime folder's socket is ever looked at, and only without an address.
        for (const std::string& path : asked)
            EXPECT_EQ(path, std::string(c.runtimeDir ? c.runtimeDir : "") + "/bus") << c.name;
        // An empty address counts as unset, so in those rows the lookup may be used.
        if (c.address && *c.address) {
            EXPECT_TRUE(asked.empty()) << c.name;
        }
    }
}

using testsupport::ScopedEnv;

// Keeps an unset variable apart from an empty one, which the tests below rely on. The value is
// copied because a later change to the environment may invalidate the pointer from getenv.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

/// A listening Unix socket at `path` for the test's length.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure starts zeroed and the copy stops one byte short of the field, so the path
        // always ends in a zero byte.
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            throw std::runtime_error("cannot make a socket at " + path);
        ::listen(m_fd, 1);
    }
    // Closing the descriptor does not remove the socket's file, which is why a test below deletes
    // it before writing a plain file under the same name.
    ~ListeningSocket() { ::close(m_fd); }

private:
    int m_fd = -1;
};

TEST(SessionBus, WithoutABusLibdbusIsPointedAtNoneAndTheEnvironmentComesBack) {
    test::TempDir runtime;
    // A fresh, empty runtime folder keeps a real bus of the user running the tests from changing
    // the result.
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());
    // The cast gives both list elements the type const char*; a bare nullptr next to a string
    // would leave the loop's list without a common type.
    for (const char* before : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", before);
        {
            NoSessionBusLaunch noBus;
            EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"),
                      std::optional<std::string>(NoSessionBusLaunch::kNoBusAddress));
        }
        // Checked after the guard's scope has closed. A variable that was unset must be unset
        // again, not left as an empty string.
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"),
                  before ? std::optional<std::string>(before) : std::nullopt);
    }
}

TEST(SessionBus, ARealBusIsLeftAlone) {
    test::TempDir runtime;
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().c_str());
    {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        NoSessionBusLaunch noBus;
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"),
                  std::optional<std::string>("unix:path=/run/user/1000/bus"));
    }
    {
        // The socket has to be listening before the guard is built, as the guard looks for a bus
        // at that moment.
        ListeningSocket bus(runtime.file("bus"));
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
        NoSessionBusLaunch noBus;
        // With a bus at the runtime socket the variable stays unset, so the guard adds no address
        // of its own.
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
    }
    {
        // A plain file where the socket was is no bus.
        std::filesystem::remove(runtime.file("bus"));
        test::writeFile(runtime.file("bus"), "");
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
        NoSessionBusLaunch noBus;
        // The name "bus" exists again but is an ordinary file, so the guard must test for a socket
        // and not merely for a path.
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"),
                  std::optional<std::string>(NoSessionBusLaunch::kNoBusAddress));
    }
}

} // namespace
} // namespace ck
