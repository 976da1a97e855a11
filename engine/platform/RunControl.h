#pragma once
#include <string>

namespace ck {

/// Lets the game end a run it drives itself (the autoplayer) without knowing which runner
/// hosts it: the window and the headless runner stop after the frame in which it was asked.
/// Safe from any thread.
void requestQuit();
bool quitRequested();
/// Forgets the run's state: a quit request, a failure, the bad files reported (the runner does
/// this when a run starts and ends).
void clearQuitRequest();

/// True the first time in a run that `fault` (a file's name and what is wrong with it) is
/// reported; false after that. A bad file is logged once a run, however often it is asked for
/// again (a cache emptied after every photo, a particle file read again for every burst).
bool firstReportThisRun(const std::string& fault);

/// Why a run has to end as a failure: the exit code and the one line the runner prints.
struct RunFailure {
    int exitCode = 0; // 0: none
    std::string why;
    explicit operator bool() const { return exitCode != 0; }
};

/// Ends the run after this frame as a failure (a trace that cannot be written, an autoplayer
/// that gave up): the runner exits with `exitCode` and prints `why`. The first failure of a
/// run is the one reported. Safe from any thread; logs nothing (the trace itself may call it).
void failRun(int exitCode, const std::string& why);
RunFailure runFailure();

} // namespace ck
