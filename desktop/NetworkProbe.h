#pragma once

struct ifaddrs;

namespace ck {

/// Whether the list has an interface that is up and running and not loopback.
bool anyNetworkInterfaceUp(const ifaddrs* list);
/// The same for this machine's interfaces now (false, and a log line, when they cannot be
/// listed).
bool systemOnline();

} // namespace ck
