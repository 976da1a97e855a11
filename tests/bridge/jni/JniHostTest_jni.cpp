// The JNI host and the native callbacks in a real Java VM started in this process, against Java
// host classes compiled by the build: the stand-in host activity at the build setting's class
// path, a host missing some methods and a host whose methods throw.
#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "bridge/CommanBridge.h"
#include "bridge/HostActivity.h"
#include "bridge/JniHostActivity.h"
#include "desktop/Harness.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <jni.h>
#include <jvmti.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ck::HostActivity;
using ck::JniHostActivity;

// Calls JniHostActivity from C++ against Java classes in a real VM, and reads the outcome back
// from their static fields. The global environment fills g_vm and g_env before any test. JniHost
// resets the Java counters for each test, which then calls the host and compares counters, answers
// and log lines. JniCallbacks goes the other way: a Java thread calls a native callback, and its
// effect must appear after game->step() and not before.
JavaVM* g_vm = nullptr;
// Belongs to the thread that created the VM, which also runs the tests. A JNIEnv must not be used
// on another thread, so the worker threads below fetch their own.
JNIEnv* g_env = nullptr;

/// One VM for the whole program (a process can make only one): made, and the library "loaded"
/// into it through its JNI_OnLoad, before the first test.
class JavaVMEnvironment : public ::testing::Environment {
public:
    // JNI_OnLoad is called by hand because no Java code loads a library here. It must come after
    // the VM exists, and it installs the host that the tests find. The options point into
    // classPath, which therefore has to live until JNI_CreateJavaVM returns.
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + CK_JNI_CLASSES;
        JavaVMOption options[] = {
            {classPath.data(), nullptr},
            // Strict checking: a JNI call with an exception pending, or a bad reference, aborts.
            {const_cast<char*>("-Xcheck:jni"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = jint(std::size(options));
        args.options = options;
        // An option the VM does not know makes creation fail, so strict checking cannot be dropped
        // silently.
        args.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&g_env), &args), JNI_OK);
        ASSERT_EQ(JNI_OnLoad(g_vm, nullptr), JNI_VERSION_1_6);
    }
};
// Runs during static initialisation, ahead of the test run. The test framework takes ownership of
// the environment and deletes it.
const auto* g_vmEnvironment = ::testing::AddGlobalTestEnvironment(new JavaVMEnvironment);

/// Local references the test itself makes go away with the frame.
struct LocalFrame {
    // The test thread does not return to Java between tests, so without a frame its local
    // references would pile up until the VM ends. The null check is needed because the fixture
    // builds this member before SetUp can report a missing VM. 64 is the capacity asked for.
    LocalFrame() {
        if (g_env) g_env->PushLocalFrame(64);
    }
    ~LocalFrame() {
        if (g_env) g_env->PopLocalFrame(nullptr);
    }
};

/// Log lines seen while it lives.
using LogCapture = testsupport::LogCapture;

// Takes the path with slashes. The result is a local reference, valid until the test's LocalFrame
// is popped.
jclass findClass(const char* path) {
    jclass c = g_env->FindClass(path);
    EXPECT_NE(c, nullptr) << path;
    EXPECT_FALSE(g_env->ExceptionCheck());
    return c;
}

jclass hostClass() {
    return findClass(ck::build::kHostActivityClass);
}

int staticInt(jclass type, const char* field) {
    jfieldID id = g_env->GetStaticFieldID(type, field, "I");
    EXPECT_NE(id, nullptr) << field;
    // -1 is a value no call counter reaches, so a missing field cannot pass for "not called".
    return id ? g_env->GetStaticIntField(type, id) : -1;
}

void setAnswer(jclass type, bool answer) {
    jfieldID id = g_env->GetStaticFieldID(type, "answer", "Z");
    ASSERT_NE(id, nullptr);
    g_env->SetStaticBooleanField(type, id, answer ? JNI_TRUE : JNI_FALSE);
}

// Passes no arguments, so the signature must have an empty parameter list, as "()V" has. An ASSERT
// here leaves this helper alone, and the calling test goes on.
void callStatic(jclass type, const char* method, const char* signature) {
    jmethodID id = g_env->GetStaticMethodID(type, method, signature);
    ASSERT_NE(id, nullptr) << method;
    g_env->CallStaticVoidMethod(type, id);
    ASSERT_FALSE(g_env->ExceptionCheck()) << method;
}

// For plain ASCII values such as a thread name: GetStringUTFChars gives modified UTF-8, which
// differs from UTF-8 outside the basic plane. "<null>" keeps a null field distinct from an empty
// string.
std::string staticString(jclass type, const char* field) {
    jfieldID id = g_env->GetStaticFieldID(type, field, "Ljava/lang/String;");
    auto s = static_cast<jstring>(g_env->GetStaticObjectField(type, id));
    if (!s) return "<null>";
    const char* chars = g_env->GetStringUTFChars(s, nullptr);
    std::string out = chars;
    g_env->ReleaseStringUTFChars(s, chars);
    return out;
}

// Copies the UTF-16 units as Java holds them, with no conversion that could hide an error. The
// length is passed because the characters need not end in a zero.
std::u16string lastSharePath(jclass type) {
    jfieldID id = g_env->GetStaticFieldID(type, "lastSharePath", "Ljava/lang/String;");
    auto s = static_cast<jstring>(g_env->GetStaticObjectField(type, id));
    if (!s) return u"<null>";
    const jchar* chars = g_env->GetStringChars(s, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), size_t(g_env->GetStringLength(s)));
    g_env->ReleaseStringChars(s, chars);
    return out;
}

/// The Java-side counter of each host method of the stand-in host.
std::string counterOf(const char* method) {
    return std::string(method) + "Calls";
}

class JniHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_env, nullptr) << "no Java VM";
        host = hostClass();
        // Static Java fields outlive a test because all tests share one VM; without the reset,
        // counts would carry over.
        callStatic(host, "reset", "()V");
    }
    // A pending exception would make the next test's JNI calls abort under strict checking, so it
    // is reported against the test that left it.
    void TearDown() override { EXPECT_FALSE(g_env->ExceptionCheck()) << "exception left pending"; }

    // Built before SetUp runs and popped after TearDown, so `host` stays valid for the whole test.
    LocalFrame frame;
    jclass host = nullptr;
};

TEST_F(JniHost, LoadingTheLibraryInstallsTheJniHost) {
    // This file does not set the instance itself, so the host found is the one installed by
    // JNI_OnLoad.
    auto* jniHost = dynamic_cast<JniHostActivity*>(&HostActivity::instance());
    ASSERT_NE(jniHost, nullptr);
    EXPECT_EQ(jniHost->classPath(), ck::build::kHostActivityClass);
    EXPECT_EQ(ck::jni::javaVM(), g_vm);
}

TEST_F(JniHost, EveryHostMethodIsFoundByNameAndSignatureAndCalled) {
    HostActivity& h = HostActivity::instance();
    // Both answers are tried, since a call that returned a constant would pass with one of them.
    for (bool answer : {true, false}) {
        // Zeroes the counters for each pass, which is why the expected count is 1 on the second
        // pass too.
        callStatic(host, "reset", "()V");
        setAnswer(host, answer);
        for (const ck::HostMethod& m : ck::kHostMethods) {
            SCOPED_TRACE(std::string(m.name) + m.signature);
            EXPECT_TRUE(h.hasMethod(m.name, m.signature));
            // The signature selects the kind of call: "()V", "()Z", or otherwise the one that
            // takes a string.
            std::string sig = m.signature;
            if (sig == ck::kVoidSignature)
                h.callVoid(m.name);
            else if (sig == ck::kBoolSignature)
                EXPECT_EQ(h.callBool(m.name), answer);
            else
                h.callVoidWithString(m.name, "/data/Saved_Image.png");
            EXPECT_EQ(staticInt(host, counterOf(m.name).c_str()), 1);
        }
    }
    EXPECT_EQ(staticString(host, "lastSharePath"), "/data/Saved_Image.png");
    // A method of another signature is not the one the game calls.
    EXPECT_FALSE(h.hasMethod("isConnected", "()V"));
}

TEST_F(JniHost, TheBridgeReachesTheHostActivity) {
    setAnswer(host, true);
    CommanBridge* bridge = CommanBridge::getInstance();
    bridge->showExitDialog();
    bridge->showLoadingBar();
    bridge->openShareSheet("/data/Saved_Image.png");
    EXPECT_TRUE(bridge->isInternetConnected());
    setAnswer(host, false);
    EXPECT_FALSE(bridge->isInternetConnected());
    EXPECT_EQ(staticInt(host, "showExitPopCalls"), 1);
    EXPECT_EQ(staticInt(host, "showLoadingBarCalls"), 1);
    EXPECT_EQ(staticInt(host, "sharePhotoCalls"), 1);
    // Two questions give two Java calls: the changed answer is fetched again and not remembered
    // from the first.
    EXPECT_EQ(staticInt(host, "isConnectedCalls"), 2);
}

TEST_F(JniHost, MissingMethodsAndClassesAreSkipped) {
    LogCapture log;
    jclass partial = findClass("cktest/PartialHost");
    JniHostActivity h("cktest/PartialHost");
    for (const ck::HostMethod& m : ck::kHostMethods) {
        SCOPED_TRACE(m.name);
        std::string sig = m.signature;
        // PartialHost does have an isConnected, but it returns int. A lookup uses name and
        // signature together, so showExitPop is the one method found.
        bool present = std::string(m.name) == "showExitPop";
        EXPECT_EQ(h.hasMethod(m.name, m.signature), present);
        if (sig == ck::kVoidSignature)
            h.callVoid(m.name);
        else if (sig == ck::kBoolSignature)
            EXPECT_FALSE(h.callBool(m.name));
        else
            h.callVoidWithString(m.name, "x.png");
        EXPECT_FALSE(g_env->ExceptionCheck()) << "the failed lookup's NoSuchMethodError is cleared";
    }
    EXPECT_EQ(staticInt(partial, "showExitPopCalls"), 1);
    EXPECT_EQ(staticInt(partial, "isConnectedCalls"), 0) << "\"()I\" is not \"()Z\"";
    EXPECT_TRUE(log.has("cktest/PartialHost.isConnected()Z: no such host method"));

    // Constructing a host for an absent class succeeds. The failure shows at the call, which
    // answers false and logs the full method name.
    JniHostActivity nowhere("cktest/NoSuchHost");
    EXPECT_FALSE(nowhere.callBool("isConnected"));
    nowhere.callVoid("showExitPop");
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_TRUE(log.has("cktest/NoSuchHost.isConnected()Z: host activity class not found"));
}

TEST_F(JniHost, AThrowingHostMethodIsClearedLoggedAndFalse) {
    LogCapture log;
    jclass throwing = findClass("cktest/ThrowingHost");
    JniHostActivity h("cktest/ThrowingHost");
    for (const ck::HostMethod& m : ck::kHostMethods) {
        SCOPED_TRACE(m.name);
        std::string sig = m.signature;
        if (sig == ck::kVoidSignature)
            h.callVoid(m.name);
        else if (sig == ck::kBoolSignature)
            EXPECT_FALSE(h.callBool(m.name));
        else
            h.callVoidWithString(m.name, "x.png");
        // Checked inside the loop, because an exception left by one method would abort the JNI
        // calls made for the next.
        EXPECT_FALSE(g_env->ExceptionCheck());
        EXPECT_TRUE(log.has(std::string("java.lang.IllegalStateException: ") + m.name +
                            " refused by the test host"));
    }
    // One counter serves all methods of this class, so a total equal to the table's size shows
    // that each call entered Java before it threw.
    EXPECT_EQ(staticInt(throwing, "calls"), int(std::size(ck::kHostMethods)));
}

TEST_F(JniHost, SharedPathsArriveUnchangedOutsideTheBasicPlane) {
    // "Kuchen-Ü-🍰.png": a two-byte and a four-byte UTF-8 character.
    const std::string path = "/data/Kuchen-\xC3\x9C-\xF0\x9F\x8D\xB0.png";
    // JNI's NewStringUTF expects modified UTF-8, where U+1F370 is two three-byte surrogates and
    // not the four bytes F0 9F 8D B0. The path must therefore reach Java as UTF-16.
    HostActivity::instance().callVoidWithString("sharePhoto", path);
    EXPECT_EQ(lastSharePath(host), u"/data/Kuchen-\u00DC-\U0001F370.png");

    // Holds one element per code point, so the cake is the single value 0x1F370. Java agrees with
    // it only if the two surrogates arrived as a proper pair.
    std::u32string expected = U"/data/Kuchen-\u00DC-\U0001F370.png";
    jintArray codePoints = g_env->NewIntArray(jsize(expected.size()));
    std::vector<jint> cps(expected.begin(), expected.end());
    g_env->SetIntArrayRegion(codePoints, 0, jsize(cps.size()), cps.data());
    jmethodID is = g_env->GetStaticMethodID(host, "lastSharePathIs", "([I)Z");
    ASSERT_NE(is, nullptr);
    EXPECT_TRUE(g_env->CallStaticBooleanMethod(host, is, codePoints)) << "compared in Java";
}

TEST_F(JniHost, IllFormedUtf8BecomesReplacementCharactersWithALogLine) {
    LogCapture log;
    // FF can start no sequence, and C3 needs a continuation byte but meets ".". That makes two
    // replacements, and the "." itself is kept.
    HostActivity::instance().callVoidWithString("sharePhoto", "bad-\xFF-\xC3.png");
    EXPECT_EQ(lastSharePath(host), u"bad-\uFFFD-\uFFFD.png");
    EXPECT_TRUE(log.has("sharePhoto: 2 ill-formed UTF-8 sequence(s) replaced by U+FFFD"));
}

TEST_F(JniHost, CallsFromANativeThreadAttachItAndWork) {
    setAnswer(host, true);
    bool connected = false;
    std::thread worker([&] {
        JNIEnv* env = nullptr;
        // A new native thread is unknown to the VM. The same query after callBool returns JNI_OK,
        // which shows that the call attached the thread and left it attached.
        EXPECT_EQ(g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_EDETACHED);
        connected = HostActivity::instance().callBool("isConnected");
        EXPECT_EQ(g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
    });
    // The join makes the worker's write to `connected` visible here, so no lock is needed.
    worker.join();
    EXPECT_TRUE(connected);
    EXPECT_EQ(staticInt(host, "isConnectedCalls"), 1);
}

/// The host that IsolatedHost.bindHost() makes, from inside a call of the isolated class.
std::unique_ptr<JniHostActivity> g_isolatedHost;

// FindClass inside a native method searches with the loader of the class that declares the method.
// Building the host here lets it find a class that the system loader cannot see.
void JNICALL bindIsolatedHost(JNIEnv*, jclass) {
    g_isolatedHost = std::make_unique<JniHostActivity>("cktest/IsolatedHost");
}

TEST_F(JniHost, AClassOnlyTheAppsLoaderSeesIsReachedFromANativeThread) {
    // As on Android: the host activity is the app's, found by the app's class loader while the
    // library loads; a thread the game starts later searches only the system class path.
    jclass loaderType = findClass("cktest/IsolatedLoader");
    jmethodID load = g_env->GetStaticMethodID(
        loaderType, "load", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Class;");
    ASSERT_NE(load, nullptr);
    jstring folder = g_env->NewStringUTF(CK_JNI_ISOLATED_CLASSES);
    // A class loader takes the name with dots, while FindClass and JniHostActivity take it with
    // slashes.
    jstring name = g_env->NewStringUTF("cktest.IsolatedHost");
    auto isolated =
        static_cast<jclass>(g_env->CallStaticObjectMethod(loaderType, load, folder, name));
    ASSERT_FALSE(g_env->ExceptionCheck()) << "the isolated class loads";
    ASSERT_NE(isolated, nullptr);

    // Starts true so that the probe has to disprove it. If the ASSERT inside the lambda fails, it
    // leaves just the lambda, and the check after the join still stops the test.
    bool foundByName = true;
    std::thread probe([&] {
        JNIEnv* env = ck::jni::currentEnv();
        ASSERT_NE(env, nullptr);
        jclass byName = env->FindClass("cktest/IsolatedHost");
        foundByName = byName != nullptr;
        if (byName) env->DeleteLocalRef(byName);
        env->ExceptionClear(); // the NoClassDefFoundError that proves the point
    });
    probe.join();
    ASSERT_FALSE(foundByName) << "the class must be off the native threads' class path";

    JNINativeMethod bind{const_cast<char*>("bindHost"), const_cast<char*>("()V"),
                         reinterpret_cast<void*>(bindIsolatedHost)};
    // The native method must be registered before load() runs, since load() is what leads to
    // bindHost.
    ASSERT_EQ(g_env->RegisterNatives(isolated, &bind, 1), JNI_OK);
    callStatic(isolated, "load", "()V");
    ASSERT_NE(g_isolatedHost, nullptr);

    LogCapture log;
    bool connected = false;
    // The host was built on the test's thread but is first called on this one, where a lookup by
    // name would fail as the probe showed.
    std::thread worker([&] { connected = g_isolatedHost->callBool("isConnected"); });
    worker.join();
    EXPECT_TRUE(connected) << "the class found once serves every thread";
    EXPECT_EQ(staticInt(isolated, "isConnectedCalls"), 1);
    EXPECT_FALSE(log.has("host activity class not found"));
    // The pointer is global, so without this the host would live on until static destruction at
    // program exit.
    g_isolatedHost.reset();
}

TEST_F(JniHost, InitCallbacksReturnTheBuildSettings) {
    struct Case {
        const char* method;
        const char* setting;
    };
    for (Case c : {Case{"initScaleVal", ck::build::kAppLovinSdkKey},
                   Case{"initStartApp", ck::build::kStartAppAppId}}) {
        jmethodID id = g_env->GetStaticMethodID(host, c.method, "()Ljava/lang/String;");
        ASSERT_NE(id, nullptr) << c.method;
        auto s = static_cast<jstring>(g_env->CallStaticObjectMethod(host, id));
        // An unbound native method throws UnsatisfiedLinkError, which would be pending at this
        // point.
        ASSERT_FALSE(g_env->ExceptionCheck()) << c.method << " is bound";
        ASSERT_NE(s, nullptr) << c.method;
        const char* chars = g_env->GetStringUTFChars(s, nullptr);
        // Compared before the release, because the characters belong to the VM and are invalid
        // afterwards.
        EXPECT_STREQ(chars, c.setting) << c.method;
        g_env->ReleaseStringUTFChars(s, chars);
    }
}

/// Every JNI local reference alive in the VM, counted from the heap's roots.
int liveLocalReferences() {
    jvmtiEnv* jvmti = nullptr;
    // Each step that fails returns -1, which the caller can tell from a true count of 0.
    if (g_vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK) return -1;
    jvmtiCapabilities caps{};
    // FollowReferences requires this capability, although nothing is tagged here.
    caps.can_tag_objects = 1;
    if (jvmti->AddCapabilities(&caps) != JVMTI_ERROR_NONE) return -1;
    jvmtiHeapCallbacks callbacks{};
    // The lambda captures nothing, so it converts to the plain function pointer JVMTI wants. The
    // counter travels as the user data pointer.
    callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind,
                                           const jvmtiHeapReferenceInfo*, jlong, jlong, jlong,
                                           jlong*, jlong*, jint, void* count) -> jint {
        if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL) ++*static_cast<int*>(count);
        return 0; // roots only: nothing behind them
    };
    int count = 0;
    // A null starting object makes the walk begin at the heap roots, where the local references
    // are.
    if (jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE)
        return -1;
    return count;
}

TEST_F(JniHost, TenThousandCallsOfEachKindLeaveNoLocalReference) {
    int before = liveLocalReferences();
    ASSERT_GE(before, 0) << "JVMTI heap walk unavailable";
    {
        // The counter sees a reference left behind.
        jstring leaked = g_env->NewStringUTF("left behind");
        EXPECT_EQ(liveLocalReferences(), before + 1);
        g_env->DeleteLocalRef(leaked);
    }
    jfieldID keep = g_env->GetStaticFieldID(host, "keepSharedPaths", "Z");
    g_env->SetStaticBooleanField(host, keep, JNI_TRUE);
    // Taken before the three hosts are built, so a reference left by their constructors counts as
    // a leak too. Field and method IDs are not references and do not change the number.
    int baseline = liveLocalReferences();

    JniHostActivity h;
    JniHostActivity missing("cktest/PartialHost");
    JniHostActivity throwing("cktest/ThrowingHost");
    ck::setMinimumLogLevel(ck::LogLevel::Error); // 20,000 warnings on stderr tell nothing more
    constexpr int kCalls = 10000;
    for (int i = 0; i < kCalls; ++i) {
        h.callVoid("showLoadingBar");
        h.callBool("isConnected");
        // The index makes each path a different string, so 10,000 separate Java strings are
        // created.
        h.callVoidWithString("sharePhoto", "/data/Kuchen-\xC3\x9C-" + std::to_string(i) + ".png");
        h.hasMethod("showExitPop", "()V");
        // The missing and throwing hosts cover the failure paths, where exception objects add
        // references that must be released as well. Each logs a warning per round, hence the
        // 20,000.
        missing.callBool("showStartAppFullAd");
        throwing.callBool("isConnected");
    }
    ck::setMinimumLogLevel(ck::LogLevel::Info); // the default
    // The comparison is exact: one reference left by one kind of call would add 10,000.
    EXPECT_EQ(liveLocalReferences(), baseline);
    EXPECT_EQ(staticInt(host, "sharePhotoCalls"), kCalls);

    // And the strings made for the host are all collectable (the last stays in lastSharePath).
    jmethodID live = g_env->GetStaticMethodID(host, "liveSharedPaths", "()I");
    EXPECT_LE(g_env->CallStaticIntMethod(host, live), 1);
}

/// The callbacks in a running game: called from a Java thread of the host's own, their work
/// waits for the game's next frame and runs on the game's thread.
class JniCallbacks : public JniHost {
protected:
    void SetUp() override {
        // The base must run first, because the method lookup below uses `host`.
        JniHost::SetUp();
        game = std::make_unique<ck::GameHarness>();
        callFrom =
            g_env->GetStaticMethodID(host, "callFromAnotherThread", "(Ljava/lang/String;F)V");
        ASSERT_NE(callFrom, nullptr);
    }
    void TearDown() override {
        // The game goes first, so an exception left pending by its shutdown is still caught by the
        // base check.
        game.reset();
        JniHost::TearDown();
    }

    // The height goes along with each callback name, and 0 serves where the test gives none. The
    // thread name is compared to prove that the callback did not run on the test's own thread.
    void callFromAnotherThread(const char* callback, float height = 0) {
        jstring name = g_env->NewStringUTF(callback);
        g_env->CallStaticVoidMethod(host, callFrom, name, jfloat(height));
        ASSERT_FALSE(g_env->ExceptionCheck()) << callback << " is bound";
        g_env->DeleteLocalRef(name);
        EXPECT_EQ(staticString(host, "callbackThread"), "host-callback-thread");
    }

    std::unique_ptr<ck::GameHarness> game;
    jmethodID callFrom = nullptr;
};

TEST_F(JniCallbacks, VolumeAndShareCallbacksRunAtTheNextFrame) {
    isMusicOn = true;
    ck::audio().setBackgroundMusicVolume(0.3f);
    ck::audio().setEffectsVolume(1.0f);

    callFromAnotherThread("volumeOff");
    EXPECT_FLOAT_EQ(ck::audio().effectsVolume(), 1.0f) << "not on the host's thread";
    game->step();
    EXPECT_FLOAT_EQ(ck::audio().backgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(ck::audio().effectsVolume(), 0.0f);

    callFromAnotherThread("volumeOn");
    // Still silent: volumeOn has been called but waits for the next step(), after which both
    // volumes have the values they had before volumeOff.
    EXPECT_FLOAT_EQ(ck::audio().effectsVolume(), 0.0f);
    game->step();
    EXPECT_FLOAT_EQ(ck::audio().backgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(ck::audio().effectsVolume(), 1.0f);

    isShareRunning = true;
    callFromAnotherThread("saveShareCallback");
    EXPECT_TRUE(isShareRunning);
    game->step();
    EXPECT_FALSE(isShareRunning);
}

TEST_F(JniCallbacks, AdCallbacksAreBoundAndReachTheAdLayer) {
    ck::SettingsStore& store = ck::SettingsStore::instance();
    // The ratio expected below rests on this height: 64 of 640 leaves 576, and 576 / 640 = 0.9.
    ASSERT_EQ(CurscreenSize.height, 640.0f);
    callFromAnotherThread("resetviewscale", 64);
    EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 1.0f) << "not on the host's thread";
    game->step();
    EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 0.9f);

    callFromAnotherThread("resetviewscale1");
    game->step();
    EXPECT_FLOAT_EQ(store.getFloat("AdScaleRatio"), 1.0f);

    callFromAnotherThread("rewardAdSuccessCallback");
    game->step();
    // Success is recorded as 1 and the failure below as 2, so the second check cannot pass on the
    // first one's value.
    EXPECT_EQ(AdNetwork::getInstance()->rewardAdResult, 1);

    // With no rewarded network left to try, the chain ends in the ad layer's message box.
    rewardAdSequence.clear();
    callFromAnotherThread("rewardAdFailedCallback");
    game->step();
    EXPECT_EQ(AdNetwork::getInstance()->rewardAdResult, 2);

    // Covers the binding and the queued work: the helper checks that the call raised no exception,
    // and step() runs what it queued.
    callFromAnotherThread("failedToLoadBanner");
    game->step();
}

} // namespace
