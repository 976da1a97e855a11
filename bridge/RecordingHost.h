#pragma once
#include "bridge/HostActivity.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ck {

/// The host of headless runs and tests: writes every call to the trace, remembers it, and
/// answers from a table of the methods it has (none until a test or the runner adds them).
class RecordingHost : public HostActivity {
public:
    struct Call {
        std::string method;
        std::string signature;
        std::string arg;
        /// Whether the method existed when it was called.
        bool found = false;
    };

    /// Makes `name` with `signature` exist; a boolean method answers `result`.
    void addMethod(const std::string& name, const std::string& signature, bool result = false);
    void removeMethod(const std::string& name, const std::string& signature);
    /// Every method of the host table; the boolean ones answer `result`.
    void addAllMethods(bool result);

    bool hasMethod(const std::string& name, const std::string& signature) override;
    void callVoid(const std::string& name) override;
    bool callBool(const std::string& name) override;
    void callVoidWithString(const std::string& name, const std::string& arg) override;

    std::vector<Call> calls() const;
    /// Calls of `name` so far, found or not.
    int callCount(const std::string& name) const;

    /// Installs a fresh recording host as the instance and returns it.
    static RecordingHost& install();

private:
    bool record(const std::string& name, const char* signature, const std::string& arg,
                bool* result);

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, bool> m_methods;
    std::vector<Call> m_calls;
};

} // namespace ck
