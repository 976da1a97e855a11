#pragma once
#include <string>

/// What the ad layer's files share for the log and the trace.
namespace adlog {

inline constexpr const char* kTag = "ADS";

/// Network names, errors and URLs come from outside: control characters are escaped so a value
/// cannot forge log lines.
std::string printable(const std::string& s);

/// The `ad` trace event {call, network, placement} of every call that reaches a network.
void adEvent(const char* call, const std::string& network = {}, const std::string& placement = {});

} // namespace adlog
