/*
 * Holds process-wide run state: an atomic quit flag, plus a failure and the reported faults, which
 * share one mutex.
 */
#include "engine/platform/RunControl.h"

#include <atomic>
#include <mutex>
#include <set>

namespace ck {
namespace {
std::atomic<bool> g_quit{false};
std::mutex g_failureMutex;
RunFailure g_failure;
std::set<std::string> g_reported;
} // namespace

void requestQuit() {
    g_quit.store(true);
}

bool quitRequested() {
    return g_quit.load();
}

void clearQuitRequest() {
    g_quit.store(false);
    std::lock_guard lock(g_failureMutex);
    g_failure = {};
    g_reported.clear();
}

bool firstReportThisRun(const std::string& fault) {
    std::lock_guard lock(g_failureMutex);
    return g_reported.insert(fault).second;
}

void failRun(int exitCode, const std::string& why) {
    {
        std::lock_guard lock(g_failureMutex);
        // The first nonzero code wins: 3 then 5 keeps 3, and 0 records nothing.
        if (!g_failure && exitCode != 0) g_failure = {exitCode, why};
    }
    // Comes after the failure is stored, so a thread seeing the flag can already read why.
    requestQuit();
}

RunFailure runFailure() {
    std::lock_guard lock(g_failureMutex);
    return g_failure;
}

} // namespace ck
