#pragma once
#include <string>

namespace ck {

/// How a run ended: exit code 0 and no error on a clean end, else one line saying why.
struct RunOutcome {
    int exitCode = 0;
    std::string error;
    bool ok() const { return exitCode == 0; }
};

} // namespace ck
