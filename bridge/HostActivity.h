#pragma once
#include <memory>
#include <string>

namespace ck {

/// The host activity's static methods, called by name and type signature ("()V", "()Z",
/// "(Ljava/lang/String;)V"). A method the host does not have is skipped; a boolean method the
/// host does not have (or that fails) yields false.
class HostActivity {
public:
    virtual ~HostActivity() = default;
    virtual bool hasMethod(const std::string& name, const std::string& signature) = 0;
    virtual void callVoid(const std::string& name) = 0;
    virtual bool callBool(const std::string& name) = 0;
    virtual void callVoidWithString(const std::string& name, const std::string& arg) = 0;

    /// The host in use (the recording host until the runner installs another).
    static HostActivity& instance();
    static void setInstance(std::unique_ptr<HostActivity> host);
};

} // namespace ck
