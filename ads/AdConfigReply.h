#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// A reply of the ad configuration service, read and checked as a whole before anything of
/// it is used. Members the reply leaves out carry the values the game uses for them.
struct AdConfigReply {
    int status = -1;
    std::string message = "default";
    std::string id = "-1";
    std::string gameName = "Game Name Not Set";
    std::string packageName = "Package Name Not Set";
    std::string adTimer = "-1";
    /// Each list is absent when the reply leaves it out (the list in memory then stays).
    std::optional<std::vector<std::string>> interstitialAdSequence;
    std::optional<std::vector<std::string>> bannerAdSequence;
    std::optional<std::vector<std::string>> rewardedAdSequence;
};

/// A sequence longer than this is no configuration anyone meant: every entry is written to the
/// store with a flush of its own, so a huge list would stall the game.
inline constexpr std::size_t kMaxAdSequenceEntries = 16;

/// Reads a reply body (a JSON object with an "ads" object; member names in any letter case,
/// the first match wins). Returns nothing, and says why in `why`, when the body is not JSON,
/// has no "ads" object, holds another JSON type where a string, number, array or object is
/// read, or holds a sequence longer than kMaxAdSequenceEntries.
std::optional<AdConfigReply> parseAdConfigReply(const std::string& body, std::string& why);

/// The number at the start of an "adTimer" text: optional leading white space, an optional
/// sign and decimal digits; the first other character ends it; no digits give 0. Values
/// beyond the int range are clamped.
int parseAdTimer(const std::string& text);
