/*
 * Answers host calls from a lookup table instead of running anything. The three call methods
 * differ only in the signature and argument they hand to record, which traces the call, looks it
 * up and appends it to the call log. One mutex guards both table and log, so other threads can
 * call while a test reads results.
 */
#include "bridge/RecordingHost.h"

#include "engine/platform/Log.h"

namespace ck {

void RecordingHost::addMethod(const std::string& name, const std::string& signature, bool result) {
    std::lock_guard lock(m_mutex);
    m_methods[{name, signature}] = result;
}

void RecordingHost::removeMethod(const std::string& name, const std::string& signature) {
    std::lock_guard lock(m_mutex);
    m_methods.erase({name, signature});
}

void RecordingHost::addAllMethods(bool result) {
    // No lock is held here: addMethod locks per entry, and a std::mutex must not be locked twice
    // by one thread.
    for (const HostMethod& m : kHostMethods)
        addMethod(m.name, m.signature, result);
}

bool RecordingHost::hasMethod(const std::string& name, const std::string& signature) {
    std::lock_guard lock(m_mutex);
    return m_methods.count({name, signature}) != 0;
}

bool RecordingHost::record(const std::string& name, const char* signature, const std::string& arg,
                           bool* result) {
    traceHostCall(name, signature, arg);
    bool found;
    {
        // Lookup and append share one lock, so the logged found flag matches the table at that
        // moment. A missing method leaves *result untouched.
        std::lock_guard lock(m_mutex);
        auto it = m_methods.find({name, signature});
        found = it != m_methods.end();
        if (found && result) *result = it->second;
        m_calls.push_back({name, signature, arg, found});
    }
    if (!found)
        logf(LogLevel::Debug, "HOST", "[%s%s] not offered by the recording host: skipped",
             name.c_str(), signature);
    return found;
}

void RecordingHost::callVoid(const std::string& name) {
    record(name, kVoidSignature, {}, nullptr);
}

bool RecordingHost::callBool(const std::string& name) {
    // A missing method thus answers false, like one registered with false.
    bool result = false;
    return record(name, kBoolSignature, {}, &result) && result;
}

void RecordingHost::callVoidWithString(const std::string& name, const std::string& arg) {
    record(name, kStringArgSignature, arg, nullptr);
}

std::vector<RecordingHost::Call> RecordingHost::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int RecordingHost::callCount(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Call& c : m_calls)
        if (c.method == name) ++n;
    return n;
}

RecordingHost& RecordingHost::install() {
    auto host = std::make_unique<RecordingHost>();
    // Taken before the move leaves host null; valid only while this host stays installed.
    RecordingHost& ref = *host;
    HostActivity::setInstance(std::move(host));
    return ref;
}

} // namespace ck
