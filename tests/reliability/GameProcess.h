#pragma once
// The real game as a child process that a test may kill at any moment.
#include "support/ChildProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

/// Starts the game with its output in `logPath`; returns its pid (or -1).
inline pid_t spawnGame(const std::vector<std::string>& args, const std::string& logPath) {
    // CK_GAME_EXE runs another build of the game instead (to compare one with this one).
    const char* other = std::getenv("CK_GAME_EXE");
    ChildSpec spec;
    spec.args = {other && *other ? std::string(other)
                                 : std::string(CK_BINARY_DIR) + "/cupcake-kitchen"};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    spec.stdinPath = "/dev/null";
    spec.stdoutPath = logPath;
    spec.stderrToStdout = true;
    return spawnChild(spec);
}

} // namespace testsupport
