#pragma once
#include <string>

namespace ck {

/// How a run ended: exit code 0 and no error on a clean end, else one line saying why.
struct RunOutcome {
    int exitCode = 0;
    std::string error;
    bool ok() const { return exitCode == 0; }
};

/// A run that otherwise ended cleanly but could not write some of its files (each logged with
/// its path) ends with exit 1, as for any file that cannot be written.
inline RunOutcome withWriteFailures(RunOutcome outcome, int failures) {
    if (outcome.ok() && failures > 0)
        outcome = {1, "cupcake-kitchen: " + std::to_string(failures) +
                          (failures == 1 ? " file" : " files") +
                          " could not be written (see the log lines above)"};
    return outcome;
}

} // namespace ck
