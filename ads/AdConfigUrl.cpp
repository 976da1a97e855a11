/*
 * Chooses the address of the configuration request and makes addresses fit for the log. A launch
 * option comes first and must pass allowedConfigUrl; without one, the build's host is trimmed,
 * checked by the same rule and joined with a fixed path. An empty result tells the caller that
 * there is nothing to ask.
 */
#include "ads/AdConfigUrl.h"

#include "ads/AdLog.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cctype>

using namespace ck;
using adlog::kTag;
using adlog::printable;

namespace {

constexpr const char* kPath = "/advertisement/ads/list";

// Only `s` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

/// Plain HTTP carries the configuration in the clear: only to a server on this machine.
bool isLoopbackAuthority(std::string authority) {
    for (char& c : authority)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
        std::string h = host;
        if (authority == h) return true;
        // A port needs at least one digit: "localhost:8080" passes, while "localhost:" and
        // "localhost.example:80" do not. A user name before the host fails too, as the text must
        // begin with the host.
        if (authority.size() > h.size() + 1 && authority.compare(0, h.size(), h) == 0 &&
            authority[h.size()] == ':' &&
            std::all_of(authority.begin() + long(h.size()) + 1, authority.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

bool allowedConfigUrl(const std::string& url) {
    // Refuses spaces, control characters and DEL anywhere in the address, before its parts are
    // looked at.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    if (startsWithNoCase(url, "https://")) return url.size() > 8 && url[8] != '/';
    if (!startsWithNoCase(url, "http://")) return false;
    std::string rest = url.substr(7);
    return isLoopbackAuthority(rest.substr(0, rest.find_first_of("/?#")));
}

} // namespace

std::string adUrlForLog(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    std::string out = url;
    if (at != std::string::npos && at >= start && (end == std::string::npos || at < end))
        out = url.substr(0, start) + "***" + url.substr(at);
    return printable(out);
}

std::string adConfigRequestUrl() {
    const std::string override = LaunchOptions::instance().get("ad-config-url");
    if (!override.empty()) {
        if (allowedConfigUrl(override)) return override;
        logf(LogLevel::Error, kTag,
             "[%s] ad-config-url refused: it must be https://..., or http:// to 127.0.0.1, "
             "localhost or [::1]",
             adUrlForLog(override).c_str());
        // A refused option ends here and does not fall back to the build's host.
        return {};
    }
    std::string host = build::kAdConfigHost;
    if (host.empty()) {
        // A development build has no service to ask; it plays on the stored configuration.
        logMessage(LogLevel::Debug, kTag,
                   "this build names no ad-configuration host: nothing asked");
        return {};
    }
    // The setting names a host; a scheme written with it is dropped, the request stays HTTPS.
    for (const char* scheme : {"https://", "http://"})
        if (startsWithNoCase(host, scheme)) host.erase(0, std::string(scheme).size());
    // kPath begins with a slash, so those at the end of the host must go.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty() || !allowedConfigUrl("https://" + host)) {
        logf(LogLevel::Error, kTag, "[%s] the ad-configuration host of this build is not usable",
             printable(build::kAdConfigHost).c_str());
        return {};
    }
    return "https://" + host + kPath;
}
