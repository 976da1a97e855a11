#pragma once

namespace ck {

/// Sends ALSA's own error messages to the game's log at debug level instead of stderr: on a
/// machine without a sound card, opening the default device prints eight of them at every
/// start, and the one line that matters ("no audio device ...") is ours. Does nothing where
/// the ALSA library is absent. Safe to call more than once.
void routeAlsaMessagesToLog();

} // namespace ck
