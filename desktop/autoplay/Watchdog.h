#pragma once
#include <cstdint>
#include <string>

namespace ck::autoplay {

/// Notices a game that stopped answering: a few times a second it takes a coarse digest of
/// the scene; after 30 s without change it logs what the autoplayer was waiting for, and after
/// 120 s it ends the run as a failure, exit code 3 as for a replay's `until-scene` that timed
/// out (nobody watches a headless run).
class Watchdog {
public:
    /// A new scene counts as progress.
    void sceneEntered(double now);
    void watch(double now, const std::string& scene, const std::string& waitingFor);

    /// A coarse digest of the running scene (images, visibility, opacity, where things rest).
    static uint64_t fingerprint();

private:
    uint64_t m_lastFingerprint = 0;
    double m_lastProgressAt = 0;
    double m_nextWatchAt = 0;
    bool m_stallReported = false;
};

} // namespace ck::autoplay
