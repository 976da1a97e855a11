#pragma once
#include "desktop/RunOutcome.h"

namespace ck {

/// While it lives, Ctrl+C (SIGINT) and a kill (SIGTERM) ask the run to end after the current
/// frame, whatever the game shows, so the settings are flushed and a temporary data folder is
/// removed. The previous handlers come back at the end.
class QuitOnSignals {
public:
    QuitOnSignals();
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    /// The signal that ended the run (0: none).
    static int caught();
    /// `outcome`, or "interrupted" with exit code 128 + the signal when one ended a clean run.
    static RunOutcome withSignal(RunOutcome outcome);

private:
    void (*m_oldInt)(int);
    void (*m_oldTerm)(int);
};

} // namespace ck
