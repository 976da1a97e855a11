#pragma once
#include <string>

/// Where the configuration request goes: the launch option "ad-config-url" when given (HTTPS
/// anywhere, or plain HTTP to this machine only), else HTTPS to the build's ad-configuration
/// host. Empty (and logged) when the option is not allowed or the build names no host.
std::string adConfigRequestUrl();

/// A URL fit for the log: a user name and password in it are replaced by "***", control
/// characters escaped.
std::string adUrlForLog(const std::string& url);
