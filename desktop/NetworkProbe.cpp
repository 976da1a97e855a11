/*
 * Judges connectivity from interface flags alone, without contacting anything: systemOnline
 * fetches the interface list, has anyNetworkInterfaceUp scan it, and frees it.
 */
#include "desktop/NetworkProbe.h"

#include "engine/platform/Log.h"

#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>

namespace ck {
namespace {
constexpr const char* kTag = "HOST";
} // namespace

bool anyNetworkInterfaceUp(const ifaddrs* list) {
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        unsigned flags = i->ifa_flags;
        // One interface must pass all three tests; loopback is normally up even with no network,
        // so counting it would report offline machines as connected.
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) return true;
    }
    return false;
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

} // namespace ck
