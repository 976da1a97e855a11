#pragma once
#include "engine/platform/LogText.h"
#include "engine/platform/RunControl.h"

#include <cstdio>
#include <string>

namespace ck {

/// The exit codes of README's table beside 0 (a clean end).
constexpr int kExitFailure = 1;  // a failure while running, a file that cannot be written
constexpr int kExitBadInput = 2; // an option, a replay script, a scene name
constexpr int kExitTimedOut = 3; // a replay's until-scene, or the autoplayer, waited in vain

/// Prints the one line a run ends with. It quotes what it was given (a scene name, a path, an
/// option): escaped and clipped like a log line, so it stays one line.
inline void printEndLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", clipForLog(line, kMaxLogLine).c_str());
}

/// How a run ended: exit code 0 and no error on a clean end, else one line saying why.
struct RunOutcome {
    int exitCode = 0;
    std::string error;
    bool ok() const { return exitCode == 0; }
};

/// What a run loop that stopped reports: the failure the run itself asked to end with
/// (`failRun`: an autoplayer that gave up, a screenshot folder that cannot be written), or a
/// clean end. Read before the boot's shutdown, which forgets it.
inline RunOutcome endedRun() {
    RunFailure failure = runFailure();
    if (!failure) return {};
    return {failure.exitCode, "cupcake-kitchen: " + failure.why};
}

/// A run that otherwise ended cleanly but could not write its trace ends with exit 1 and the
/// trace's one line.
inline RunOutcome withTraceFailure(RunOutcome outcome, const std::string& traceError) {
    if (outcome.ok() && !traceError.empty())
        outcome = {kExitFailure, "cupcake-kitchen: --trace: " + traceError};
    return outcome;
}

/// A run that otherwise ended cleanly but could not write some of its files (each logged with
/// its path) ends with exit 1, as for any file that cannot be written.
inline RunOutcome withWriteFailures(RunOutcome outcome, int failures) {
    if (outcome.ok() && failures > 0)
        outcome = {kExitFailure, "cupcake-kitchen: " + std::to_string(failures) +
                                     (failures == 1 ? " file" : " files") +
                                     " could not be written (see the log lines above)"};
    return outcome;
}

} // namespace ck
