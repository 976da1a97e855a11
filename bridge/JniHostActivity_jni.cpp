/*
 * Carries calls both ways between the game and the Java host activity. Outgoing calls all pass
 * through withMethod, which gets this thread's environment, opens a local reference frame, looks
 * the method up, runs the caller's lambda and clears whatever exception it left. Incoming calls
 * arrive at the small native functions, which hand over to NativeCallbacks and are bound to the
 * Java class one by one. JNI_OnLoad must run first: it stores the VM that currentEnv depends on,
 * then binds the callbacks and installs the host.
 */
#include "bridge/JniHostActivity.h"

#include "ads/AdCallbacks.h"
#include "bridge/NativeCallbacks.h"
#include "bridge/Utf16.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/Log.h"

#include <atomic>
#include <climits>
#include <memory>

namespace ck {
namespace {

constexpr const char* kTag = "JNI";
// Both asked of GetEnv and returned by JNI_OnLoad, so the version the VM is told matches the one
// the code requests.
constexpr jint kVersion = JNI_VERSION_1_6;
// Room for the class, a string argument and an exception's description.
constexpr jint kLocalFrame = 8;

// Atomic because the thread that loads the library writes it while currentEnv may read it from
// another.
std::atomic<JavaVM*> g_vm{nullptr};

/// Detaches, when the thread ends, a thread that currentEnv() attached.
struct ThreadDetacher {
    // Stays null until currentEnv has attached the thread, so the destructor detaches nothing that
    // was not attached here.
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};

// Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**, hence the
// two spellings.
jint attach(JavaVM* vm, JNIEnv** env) {
#ifdef __ANDROID__
    return vm->AttachCurrentThread(env, nullptr);
#else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
#endif
}

// Turns a throwable into text by calling its toString(). No exception may be pending on entry, as
// this makes JNI calls of its own; clearException clears first for that reason.
std::string describe(JNIEnv* env, jthrowable error) {
    std::string text = "an exception";
    jclass type = env->GetObjectClass(error);
    jmethodID toString =
        type ? env->GetMethodID(type, "toString", "()Ljava/lang/String;") : nullptr;
    auto message =
        toString ? static_cast<jstring>(env->CallObjectMethod(error, toString)) : nullptr;
    // Checked before the message is touched: with an exception pending, most JNI functions may not
    // be called.
    if (env->ExceptionCheck()) {
        env->ExceptionClear(); // toString() itself failed: keep the plain wording
    } else if (message) {
        if (const char* chars = env->GetStringUTFChars(message, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(message, chars);
        }
    }
    // Released by hand because clearException also runs where no local frame is open, as in the
    // constructors and JNI_OnLoad.
    if (message) env->DeleteLocalRef(message);
    if (type) env->DeleteLocalRef(type);
    return text;
}

} // namespace

namespace jni {

void setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* javaVM() {
    return g_vm.load();
}

JNIEnv* currentEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) {
        logMessage(LogLevel::Error, kTag, "no Java VM: the library was not loaded by one");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint got = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    // A thread that is already attached leaves here without a detacher. Threads that Java itself
    // started take this path, and detaching one of those would break its owner.
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) {
        logf(LogLevel::Error, kTag, "GetEnv failed (%d)", int(got));
        return nullptr;
    }
    if (attach(vm, &env) != JNI_OK || !env) {
        logMessage(LogLevel::Error, kTag, "cannot attach this thread to the Java VM");
        return nullptr;
    }
    // One per thread, built the first time that thread gets this far; its destructor runs at
    // thread exit. Later calls on the thread return early with JNI_OK.
    thread_local ThreadDetacher detacher;
    detacher.vm = vm;
    return env;
}

bool clearException(JNIEnv* env, const std::string& where, LogLevel level) {
    if (!env->ExceptionCheck()) return false;
    jthrowable error = env->ExceptionOccurred();
    // The reference in `error` outlives the clearing, so the throwable can still be described
    // afterwards.
    env->ExceptionClear();
    std::string text = error ? describe(env, error) : "an exception";
    if (error) env->DeleteLocalRef(error);
    logf(level, kTag, "%s: %s", where.c_str(), text.c_str());
    return true;
}

jstring newString(JNIEnv* env, const std::string& utf8, const char* what) {
    int replaced = 0;
    std::u16string text = utf8ToUtf16(utf8, &replaced);
    if (replaced)
        logf(LogLevel::Warning, kTag, "%s: %d ill-formed UTF-8 sequence(s) replaced by U+FFFD",
             what, replaced);
    // jsize is a signed 32-bit count of UTF-16 units, not characters: one emoji counts as 2. A
    // longer text would overflow the cast below.
    if (text.size() > size_t(INT_MAX)) {
        logf(LogLevel::Error, kTag, "%s: string too long for Java", what);
        return nullptr;
    }
    static_assert(sizeof(char16_t) == sizeof(jchar));
    // The length is passed explicitly, so a zero character inside the text is kept and no
    // terminator is needed.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
    if (!s) clearException(env, std::string(what) + ": cannot make a Java string");
    return s;
}

} // namespace jni

JniHostActivity::JniHostActivity(std::string classPath)
    : m_classPath(classPath.empty() ? std::string(build::kHostActivityClass)
                                    : std::move(classPath)) {
    JNIEnv* env = jni::currentEnv();
    if (!env) return;
    // FindClass may not be called while an exception is pending.
    jni::clearException(env, m_classPath + ": exception pending before the class lookup");
    jclass type = env->FindClass(m_classPath.c_str());
    if (!type) {
        jni::clearException(env, m_classPath + ": host activity class not found");
        return;
    }
    // The global reference is independent of the local one, which can therefore be deleted right
    // after.
    keepClass(env, type);
    env->DeleteLocalRef(type);
}

JniHostActivity::JniHostActivity(JNIEnv* env, jclass type, std::string classPath)
    : m_classPath(std::move(classPath)) {
    // With a null `type` the host is still valid: m_class stays null, so calls are skipped and
    // boolean ones answer false. JNI_OnLoad relies on this when the class is not found.
    if (env && type) keepClass(env, type);
}

void JniHostActivity::keepClass(JNIEnv* env, jclass type) {
    m_class = static_cast<jclass>(env->NewGlobalRef(type));
    if (!m_class) jni::clearException(env, m_classPath + ": cannot keep the host activity class");
}

JniHostActivity::~JniHostActivity() {
    if (!m_class) return;
    // The host may be destroyed on another thread than the one that made it, so the environment is
    // fetched afresh instead of being stored.
    if (JNIEnv* env = jni::currentEnv()) env->DeleteGlobalRef(m_class);
}

// The shared path of every host call. `call` runs only when the method was found, with its id, and
// its return value becomes the result unless Java threw. `missing` sets the log level for an
// absent class or method.
template <class Call>
bool JniHostActivity::withMethod(const std::string& name, const char* signature, const Call& call,
                                 LogLevel missing) {
    JNIEnv* env = jni::currentEnv();
    if (!env) return false;
    std::string where = m_classPath + "." + name + signature;
    // Nothing may be called with an exception pending; one left over from elsewhere goes first.
    jni::clearException(env, where + ": exception pending before the call");
    // Frees the references made during the call in one go. A native thread never returns to Java,
    // so without a frame they would pile up until it detaches.
    if (env->PushLocalFrame(kLocalFrame) != JNI_OK) {
        jni::clearException(env, where + ": no room for local references");
        return false;
    }
    bool result = false;
    if (!m_class) {
        logf(missing, kTag, "%s: host activity class not found, call skipped", where.c_str());
    } else if (jmethodID method = env->GetStaticMethodID(m_class, name.c_str(), signature);
               !method) {
        // The failed lookup leaves a NoSuchMethodError pending.
        jni::clearException(env, where + ": no such host method, call skipped", missing);
    } else {
        result = call(env, m_class, method);
        // After a throw the value the Java method returned means nothing, so it is replaced by
        // false.
        if (jni::clearException(env, where + " threw")) result = false;
    }
    // Every path after a successful push must reach this pop. Null is passed because no reference
    // has to survive the frame; the result is a plain bool.
    env->PopLocalFrame(nullptr);
    return result;
}

// Unlike the calls below it writes no trace event, since nothing on the host is run.
bool JniHostActivity::hasMethod(const std::string& name, const std::string& signature) {
    // Only a question: a missing method is an answer here, not a fault.
    return withMethod(
        name, signature.c_str(), [](JNIEnv*, jclass, jmethodID) { return true; }, LogLevel::Debug);
}

void JniHostActivity::callVoid(const std::string& name) {
    traceHostCall(name, kVoidSignature);
    withMethod(name, kVoidSignature, [](JNIEnv* env, jclass type, jmethodID method) {
        env->CallStaticVoidMethod(type, method);
        return true;
    });
}

bool JniHostActivity::callBool(const std::string& name) {
    traceHostCall(name, kBoolSignature);
    return withMethod(name, kBoolSignature, [](JNIEnv* env, jclass type, jmethodID method) {
        return env->CallStaticBooleanMethod(type, method) == JNI_TRUE;
    });
}

void JniHostActivity::callVoidWithString(const std::string& name, const std::string& arg) {
    traceHostCall(name, kStringArgSignature, arg);
    withMethod(name, kStringArgSignature, [&](JNIEnv* env, jclass type, jmethodID method) {
        // The string belongs to the frame withMethod opened, so it is not deleted here. On null,
        // newString has already logged the reason and the Java method is not called.
        jstring text = jni::newString(env, arg, name.c_str());
        if (!text) return false;
        env->CallStaticVoidMethod(type, method, text);
        return true;
    });
}

namespace {

// The host may declare its callbacks static or not: the second argument is the class or the
// activity, a reference either way, and unused.
void JNICALL nativeVolumeOff(JNIEnv*, jobject) {
    NativeCallbacks::volumeOff();
}
void JNICALL nativeVolumeOn(JNIEnv*, jobject) {
    NativeCallbacks::volumeOn();
}
void JNICALL nativeSaveShareCallback(JNIEnv*, jobject) {
    NativeCallbacks::saveShareCallback();
}
void JNICALL nativeResetviewscale(JNIEnv*, jobject, jfloat height) {
    NativeCallbacks::resetviewscale(height);
}
void JNICALL nativeResetviewscale1(JNIEnv*, jobject) {
    NativeCallbacks::resetviewscale1();
}
void JNICALL nativeFailedToLoadBanner(JNIEnv*, jobject) {
    NativeCallbacks::failedToLoadBanner();
}
void JNICALL nativeRewardAdSuccessCallback(JNIEnv*, jobject) {
    NativeCallbacks::rewardAdSuccessCallback();
}
void JNICALL nativeRewardAdFailedCallback(JNIEnv*, jobject) {
    NativeCallbacks::rewardAdFailedCallback();
}
// The new local reference is returned to Java, which then owns it; null reaches Java when the
// string cannot be made.
jstring JNICALL nativeInitScaleVal(JNIEnv* env, jobject) {
    return jni::newString(env, NativeCallbacks::initScaleVal(), "initScaleVal");
}
jstring JNICALL nativeInitStartApp(JNIEnv* env, jobject) {
    return jni::newString(env, NativeCallbacks::initStartApp(), "initStartApp");
}

// Erases the function's type, so the compiler no longer checks it against the signature string
// beside it in the table. "(F)V", for instance, must stay paired with the function taking a
// jfloat.
template <class F> void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

namespace jni {

bool registerNativeCallbacks(JNIEnv* env, const char* classPath) {
    clearException(env, std::string(classPath) + ": exception pending before binding callbacks");
    jclass type = env->FindClass(classPath);
    if (!type) {
        clearException(env,
                       std::string(classPath) + ": host activity class not found, no callbacks");
        return false;
    }
    bool all = registerNativeCallbacks(env, type, classPath);
    env->DeleteLocalRef(type);
    return all;
}

bool registerNativeCallbacks(JNIEnv* env, jclass type, const char* classPath) {
    // The casts are there because some jni.h versions declare these fields as plain char*.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("volumeOff"), const_cast<char*>("()V"), fn(nativeVolumeOff)},
        {const_cast<char*>("volumeOn"), const_cast<char*>("()V"), fn(nativeVolumeOn)},
        {const_cast<char*>("saveShareCallback"), const_cast<char*>("()V"),
         fn(nativeSaveShareCallback)},
        {const_cast<char*>("resetviewscale"), const_cast<char*>("(F)V"), fn(nativeResetviewscale)},
        {const_cast<char*>("resetviewscale1"), const_cast<char*>("()V"), fn(nativeResetviewscale1)},
        {const_cast<char*>("failedToLoadBanner"), const_cast<char*>("()V"),
         fn(nativeFailedToLoadBanner)},
        {const_cast<char*>("rewardAdSuccessCallback"), const_cast<char*>("()V"),
         fn(nativeRewardAdSuccessCallback)},
        {const_cast<char*>("rewardAdFailedCallback"), const_cast<char*>("()V"),
         fn(nativeRewardAdFailedCallback)},
        {const_cast<char*>("initScaleVal"), const_cast<char*>("()Ljava/lang/String;"),
         fn(nativeInitScaleVal)},
        {const_cast<char*>("initStartApp"), const_cast<char*>("()Ljava/lang/String;"),
         fn(nativeInitStartApp)},
    };
    clearException(env, std::string(classPath) + ": exception pending before binding callbacks");
    // One at a time, so that a callback the host does not declare costs only that one.
    bool all = true;
    for (const JNINativeMethod& m : methods) {
        // A failed binding leaves an exception pending, which must be cleared before the next
        // round. If the host lacks one of the ten declarations, nine are bound and the result is
        // false.
        if (env->RegisterNatives(type, &m, 1) == JNI_OK) continue;
        all = false;
        clearException(env, std::string(classPath) + "." + m.name + m.signature +
                                ": cannot bind the native callback");
    }
    return all;
}

} // namespace jni
} // namespace ck

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    using namespace ck;
    JNIEnv* env = nullptr;
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), kVersion) != JNI_OK || !env) {
        logMessage(LogLevel::Error, kTag, "JNI_OnLoad: no JNI environment of version 1.6");
        // Returning JNI_ERR makes the VM refuse the library. A missing class or callback further
        // down is only logged, and loading goes on.
        return JNI_ERR;
    }
    // Stored before the host is installed, because each host call reaches its environment through
    // this VM.
    jni::setJavaVM(vm);
    // Found here, by the class loader of the app that loads the library: a thread the game
    // starts later would search only the system's classes.
    const char* classPath = build::kHostActivityClass;
    jni::clearException(env, std::string(classPath) + ": exception pending in JNI_OnLoad");
    jclass type = env->FindClass(classPath);
    if (!type) {
        jni::clearException(env,
                            std::string("JNI_OnLoad: host activity class ") + classPath +
                                " not found; no host calls, no callbacks",
                            LogLevel::Error);
    } else if (!jni::registerNativeCallbacks(env, type, classPath)) {
        logf(LogLevel::Error, kTag, "JNI_OnLoad: not every callback is bound to %s", classPath);
    }
    // Installed even when `type` is null. The local reference may be deleted afterwards, as the
    // host keeps a global one.
    HostActivity::setInstance(std::make_unique<JniHostActivity>(env, type, classPath));
    if (type) env->DeleteLocalRef(type);
    return kVersion;
}
