#pragma once
#include <memory>
#include <string>

namespace ck {

/// Type signatures of the host's static methods, as the native interface spells them.
inline constexpr const char* kVoidSignature = "()V";
inline constexpr const char* kBoolSignature = "()Z";
inline constexpr const char* kStringArgSignature = "(Ljava/lang/String;)V";

struct HostMethod {
    const char* name;
    const char* signature;
};

/// Every static method the game calls on the host activity.
inline constexpr HostMethod kHostMethods[] = {
    {"showExitPop", kVoidSignature},          {"showLoadingBar", kVoidSignature},
    {"sharePhoto", kStringArgSignature},      {"isConnected", kBoolSignature},
    {"startAppBannerLoad", kVoidSignature},   {"appLovinBannerLoad", kVoidSignature},
    {"showStartAppFullAd", kBoolSignature},   {"showApplovinFullAd", kBoolSignature},
    {"showStartAppRewardAd", kBoolSignature}, {"showApplovinRewardAd", kBoolSignature},
};

/// The host activity's static methods, called by name and type signature ("()V", "()Z",
/// "(Ljava/lang/String;)V"). A method the host does not have is skipped; a boolean method the
/// host does not have (or that fails) yields false.
class HostActivity {
public:
    virtual ~HostActivity() = default;
    virtual bool hasMethod(const std::string& name, const std::string& signature) = 0;
    /// Calls `name` with signature "()V".
    virtual void callVoid(const std::string& name) = 0;
    /// Calls `name` with signature "()Z"; false when it is missing or fails.
    virtual bool callBool(const std::string& name) = 0;
    /// Calls `name` with signature "(Ljava/lang/String;)V"; `arg` is UTF-8.
    virtual void callVoidWithString(const std::string& name, const std::string& arg) = 0;

    /// The host in use (the recording host until the runner installs another).
    static HostActivity& instance();
    /// Null puts a fresh recording host back.
    static void setInstance(std::unique_ptr<HostActivity> host);
};

/// Writes the `host` trace event {method, signature, arg}; every host calls it once a call.
void traceHostCall(const std::string& method, const char* signature, const std::string& arg = {});

} // namespace ck
