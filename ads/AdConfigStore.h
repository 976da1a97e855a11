#pragma once
#include <string>

struct AdConfigReply;

/// The ad configuration in memory (AD_SHOW_COUNTER and the three sequences of AdNetwork.h) and
/// in the settings store, under the keys earlier versions stored: "AD_SHOW_COUNTER", and for
/// each list NAME "NAME_counter" with "NAME_1" ... (the interstitials' NAME keeps its old
/// spelling, "intertialAdSequence").

/// Memory from the store; a value the store lacks gets its default, stored at once.
void loadAdConfig();

/// A checked reply applied as one change: memory and store together, with one flush. When the
/// store could not hold the result (its file would grow past its cap), nothing changes and
/// `why` says so in one line.
bool applyAdConfig(const AdConfigReply& reply, std::string& why);

/// Memory back to the defaults of a new process (the ad layer's end; the store is untouched).
void resetAdConfig();

/// The configuration in memory, one debug line a value (the rewarded list with `withRewards`).
void logAdConfig(bool withRewards);
