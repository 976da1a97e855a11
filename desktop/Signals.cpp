/*
 * Turns SIGINT and SIGTERM into a quit request while an object lives, then restores the previous
 * handlers. The recorded signal number later sets the exit code.
 */
#include "desktop/Signals.h"

#include "engine/platform/RunControl.h"

#include <csignal>
#include <string>

namespace ck {
namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void onSignal(int sig) {
    g_signal = sig;
    requestQuit();
}

} // namespace

QuitOnSignals::QuitOnSignals() {
    g_signal = 0;
    m_oldInt = std::signal(SIGINT, onSignal);
    m_oldTerm = std::signal(SIGTERM, onSignal);
}

QuitOnSignals::~QuitOnSignals() {
    std::signal(SIGINT, m_oldInt);
    std::signal(SIGTERM, m_oldTerm);
}

int QuitOnSignals::caught() {
    return int(g_signal);
}

RunOutcome QuitOnSignals::withSignal(RunOutcome outcome) {
    int sig = caught();
    // A run that already failed keeps its own code. Otherwise SIGINT (2) gives 130 and SIGTERM
    // (15) gives 143.
    if (sig == 0 || !outcome.ok()) return outcome;
    return {128 + sig, std::string("cupcake-kitchen: interrupted (") +
                           (sig == SIGINT ? "SIGINT" : "SIGTERM") + ")"};
}

} // namespace ck
