#pragma once
// The Android host through JNI. Only the `_jni.cpp` files (the ck_bridge_jni library) use this.
#include "bridge/HostActivity.h"
#include "engine/platform/Log.h"

#include <jni.h>

#include <string>

namespace ck {

/// Calls static methods of the host activity class, looked up by name and signature at each
/// call. The class itself is found once, when the host is made, and kept by a global
/// reference: on Android a thread the game started finds only the system's classes by name,
/// never the app's. A missing class or method, or a Java exception thrown by the method, is
/// cleared and logged: the call is skipped and a boolean method yields false. Every local
/// reference a call makes is released before it returns. Usable from any thread (the thread is
/// attached to the VM on first use).
class JniHostActivity : public HostActivity {
public:
    /// `classPath` in JNI form ("com/example/app/AppActivity"); empty: the build setting. The
    /// class is looked up by name on this thread, so make it where the app's classes are seen
    /// (JNI_OnLoad, a native method of the app).
    explicit JniHostActivity(std::string classPath = {});
    /// For a class the caller already holds (`type` may be a local reference; it is not kept).
    JniHostActivity(JNIEnv* env, jclass type, std::string classPath);
    ~JniHostActivity() override;
    JniHostActivity(const JniHostActivity&) = delete;
    JniHostActivity& operator=(const JniHostActivity&) = delete;

    bool hasMethod(const std::string& name, const std::string& signature) override;
    void callVoid(const std::string& name) override;
    bool callBool(const std::string& name) override;
    void callVoidWithString(const std::string& name, const std::string& arg) override;

    const std::string& classPath() const { return m_classPath; }

private:
    template <class Call>
    bool withMethod(const std::string& name, const char* signature, const Call& call,
                    LogLevel missing = LogLevel::Warning);
    void keepClass(JNIEnv* env, jclass type);
    std::string m_classPath;
    jclass m_class = nullptr; // a global reference, or null when the class was not found
};

namespace jni {

/// The VM the library runs in: JNI_OnLoad stores it; a test that made its own VM sets it.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();
/// This thread's JNIEnv, attaching the thread if needed (a thread attached here is detached
/// when it ends); null, logged, without a VM.
JNIEnv* currentEnv();
/// A new Java string holding `utf8` exactly, characters outside the Basic Multilingual Plane
/// included (NewStringUTF would take modified UTF-8 instead). Ill-formed UTF-8 becomes U+FFFD
/// with a log line naming `what`. Null when the VM cannot make it (the exception is cleared).
jstring newString(JNIEnv* env, const std::string& utf8, const char* what);
/// Clears a pending Java exception and logs it after `where`; returns whether there was one.
bool clearException(JNIEnv* env, const std::string& where, LogLevel level = LogLevel::Warning);
/// Binds the game's native callbacks to the class at `classPath`, one by one; false (each
/// failure logged) when the class or one of its native declarations is missing.
bool registerNativeCallbacks(JNIEnv* env, const char* classPath);
/// The same for a class already found (`classPath` names it in the log).
bool registerNativeCallbacks(JNIEnv* env, jclass type, const char* classPath);

} // namespace jni
} // namespace ck

/// Stores the VM, finds the host activity class (here, where the app's class loader is the one
/// in use), binds the native callbacks to it and makes a JNI host holding it the one in use.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
