/*
 * Holds the one host that the game's calls go to, making a RecordingHost on first use, and writes
 * the trace events of those calls.
 */
#include "bridge/HostActivity.h"

#include "bridge/RecordingHost.h"
#include "engine/platform/Trace.h"

#include <mutex>

namespace ck {
namespace {

std::mutex g_hostMutex;

std::unique_ptr<HostActivity>& hostSlot() {
    // Never destroyed: a late static destructor may still ask for the host.
    static auto* slot = new std::unique_ptr<HostActivity>;
    return *slot;
}

} // namespace

HostActivity& HostActivity::instance() {
    std::lock_guard lock(g_hostMutex);
    auto& slot = hostSlot();
    if (!slot) slot = std::make_unique<RecordingHost>();
    return *slot;
}

// The old host is destroyed here under the lock, so references from instance() end with it, and
// its destructor must not ask for instance().
void HostActivity::setInstance(std::unique_ptr<HostActivity> host) {
    std::lock_guard lock(g_hostMutex);
    hostSlot() = std::move(host);
}

void traceHostCall(const std::string& method, const char* signature, const std::string& arg) {
    Trace::instance().event("host", {{"method", method}, {"signature", signature}, {"arg", arg}});
}

} // namespace ck
