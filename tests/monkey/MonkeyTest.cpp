// 200,000 random events over every scene, then the autoplayer must still finish the game from
// wherever the monkey left it. Seeded: CK_MONKEY_SEED=N replays a run; a failure names the
// seed and the event.
#include "Monkey.h"

#include "desktop/Harness.h"
#include "desktop/autoplay/Autoplay.h"
#include "engine/core/Director.h"
#include "engine/core/SceneRegistry.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/Trace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define CK_MONKEY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CK_MONKEY_SANITIZED 1
#endif
#ifdef CK_MONKEY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using ck::Autoplay;

constexpr uint64_t kDefaultSeed = 20240611;
constexpr long kTotalEvents = 200000;
// Virtual seconds the autoplayer gets after the monkey: a whole game from the main screen is
// about two and a half minutes.
constexpr double kAutoplayLimit = 900;
// The in-memory trace is emptied this often, so a long run does not hoard it.
constexpr long kTraceChunk = 2000;
// Events the monkey may spend in other scenes before it is put back in the one under test.
constexpr long kWanderEvents = 100;

struct StartCase {
    const char* scene;
    /// The built-in demo ads on top: full-screen ads that take every touch, and banners.
    bool demoAds;
};

constexpr StartCase kCases[] = {
    {"SplashScreen", false}, {"Main_Screen", true}, {"level_1", false}, {"level_2", true},
    {"level_3", false},      {"level_4", true},     {"level_5", false}, {"Game_Over_Scean", true},
};
// A few fresh starts a scene: the monkey soon taps its way out of most of them.
constexpr int kSessions = 5;
constexpr long kEventsPerSession = kTotalEvents / long(std::size(kCases)) / kSessions;

// Where the monkey is, for the crash report (read from a signal handler).
volatile std::sig_atomic_t g_running = 0;
volatile long g_event = -1;
volatile int g_session = 0;
uint64_t g_seed = 0;
const char* g_scene = "";

void writeText(const char* s) {
    ssize_t ignored = ::write(STDERR_FILENO, s, std::strlen(s));
    (void)ignored;
}

void writeNumber(unsigned long long v) {
    char buf[24];
    int i = int(sizeof buf);
    buf[--i] = '\0';
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    writeText(buf + i);
}

void reportWhere() {
    if (!g_running) return;
    if (g_event < kEventsPerSession) {
        writeText("\nmonkey: died at event ");
        writeNumber((unsigned long long)g_event);
    } else {
        writeText("\nmonkey: died while the autoplayer played on after the last event");
    }
    writeText(" of run ");
    writeNumber((unsigned long long)g_session);
    writeText(" from ");
    writeText(g_scene);
    writeText(", seed ");
    writeNumber((unsigned long long)g_seed);
    writeText(" (CK_MONKEY_SEED=");
    writeNumber((unsigned long long)g_seed);
    writeText(" replays it)\n");
}

#ifndef CK_MONKEY_SANITIZED
void onFatalSignal(int sig) {
    reportWhere();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

/// The seed and the event index reach the log even when the process dies.
void installCrashReport() {
    static bool installed = false;
    if (installed) return;
    installed = true;
#ifdef CK_MONKEY_SANITIZED
    // The sanitizer prints its report and then calls this before it ends the process.
    __sanitizer_set_death_callback([] { reportWhere(); });
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction sa {};
        sa.sa_handler = onFatalSignal;
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &sa, nullptr);
    }
#endif
}

/// The seed of this run: CK_MONKEY_SEED when set, else the fixed default. False (and
/// `error`) when the variable is not a number.
bool chosenSeed(uint64_t& seed, std::string& error) {
    const char* env = std::getenv("CK_MONKEY_SEED");
    if (!env || !*env) {
        seed = kDefaultSeed;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(env, &end, 10);
    if (errno != 0 || !end || *end != '\0' || *env == '-') {
        error = std::string("CK_MONKEY_SEED is not a whole number: '") + env + "'";
        return false;
    }
    seed = v;
    return true;
}

struct Counts {
    std::map<std::string, int> scenes;
    int errors = 0, warnings = 0;
    std::vector<std::string> lastErrors;
};

/// Adds up what the trace collected so far and empties it.
void drainTrace(Counts& c) {
    for (const auto& e : ck::Trace::instance().events()) {
        std::string ev = e.value("ev", "");
        if (ev == "scene") {
            ++c.scenes[e.value("name", "")];
        } else if (ev == "log") {
            std::string level = e.value("level", "");
            if (level == "error") {
                ++c.errors;
                c.lastErrors.push_back(e.value("tag", "") + ": " + e.value("text", ""));
                if (c.lastErrors.size() > 5) c.lastErrors.erase(c.lastErrors.begin());
            } else if (level == "warning") {
                ++c.warnings;
            }
        }
    }
    ck::Trace::instance().clearEvents();
}

std::string sceneList(const std::map<std::string, int>& scenes) {
    std::string out;
    for (const auto& [name, n] : scenes)
        out += (out.empty() ? "" : ", ") + name + " " + std::to_string(n);
    return out.empty() ? "none" : out;
}

/// The named nodes on screen, one a line, for a failure message: where the game stands.
std::string describeScene(const ck::GameHarness& h) {
    std::string out;
    ck::Scene* scene = h.scene();
    if (!scene) return "  (no scene)";
    struct Item {
        const ck::Node* node;
        int depth;
    };
    std::vector<Item> stack{{scene, 0}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        const ck::Node* n = it.node;
        if (!n->isVisible()) continue;
        const auto& children = n->getChildren();
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            stack.push_back({*c, it.depth + 1});
        if (n->getName().empty()) continue;
        ck::Vec2 p = n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition())
                                    : n->getPosition();
        char line[256];
        std::snprintf(line, sizeof line,
                      "\n  %*s%s%s%s at (%.0f, %.0f) scale %.2f opacity %d, %d actions",
                      it.depth * 2, "", n->getName().c_str(), n->imageName() ? " " : "",
                      n->imageName() ? n->imageName()->c_str() : "", p.x, p.y, n->getScaleX(),
                      int(n->getOpacity()), n->runningActionCount());
        out += line;
    }
    return out;
}

/// One run: a fresh game started in the case's scene, the monkey, then the autoplayer.
void runSession(const StartCase& start, uint64_t seed, uint64_t runSeed, int session) {
    ck::GameHarness::Options options;
    options.seed = runSeed;
    options.startScene = start.scene;
    if (start.demoAds) options.launch["demo-ads"] = "1";
    // The first run of each scene draws every frame of the monkey's and checks each, redrawn
    // only where it changed, against a whole redraw (all runs would take minutes).
    options.draw = session == 0;
    ck::GameHarness h(options);
    ck::Compositor& compositor = ck::Director::instance().compositor();
    compositor.setDamageCheck(options.draw);

    g_session = session;
    g_event = 0;
    g_running = 1;

    monkey::Monkey m(h, runSeed);
    Counts counts;
    std::string where;
    long i = 0, inStart = 0, away = 0, restarts = 0;
    try {
        for (; i < kEventsPerSession; ++i) {
            g_event = i;
            m.event();
            if (!h.scene()) {
                where = "no scene is running";
                break;
            }
            if (h.sceneName() == start.scene) {
                ++inStart;
                away = 0;
            } else if (++away >= kWanderEvents && !h.inTransition()) {
                // Wandered off long enough: back to the scene under test, as the start-scene
                // option enters it, so each scene gets most of its share of the events.
                ck::Director::instance().replaceScene(
                    ck::SceneRegistry::instance().create(start.scene));
                away = 0;
                ++restarts;
            }
            if ((i + 1) % kTraceChunk == 0) drainTrace(counts);
        }
    } catch (const std::exception& e) {
        where = std::string("exception: ") + e.what();
    }
    ASSERT_TRUE(where.empty()) << where << " at event " << i << " of run " << session << " from "
                               << start.scene << ", seed " << seed;
    m.liftFingers();
    drainTrace(counts);
    const std::string monkeyScenes = sceneList(counts.scenes);
    const monkey::Stats& s = m.stats();
    EXPECT_EQ(s.events(), kEventsPerSession);

    compositor.setDamageCheck(false);
    ck::Director::instance().setDrawEveryFrame(false);
    EXPECT_EQ(compositor.damageCheckFailures(), 0u)
        << "frames redrawn where they changed differ from whole redraws; seed " << seed;

    // The child hands the tablet over: the autoplayer plays on from here.
    g_event = kEventsPerSession;
    const std::string leftIn = h.sceneName();
    const double handedOver = h.time();
    Autoplay::install(1);
    bool sawEnd = false, home = false;
    std::string last = leftIn, route = leftIn;
    for (long frame = 1; h.time() < handedOver + kAutoplayLimit && !ck::quitRequested(); ++frame) {
        h.step();
        std::string now = h.sceneName();
        if (now != last) {
            route += " > " + now;
            last = now;
        }
        if (now == "Game_Over_Scean") sawEnd = true;
        if (sawEnd && now == "Main_Screen" && !h.inTransition()) {
            home = true;
            break;
        }
        if (frame % 3600 == 0) drainTrace(counts);
    }
    drainTrace(counts);
    g_running = 0;

    std::printf("[monkey] %s run %d: %ld events (%ld downs, %ld aimed, %ld two-finger, %ld moves, "
                "%ld ups, %ld cancels, %ld nonsense, %ld back keys, %ld steps of %ld frames), "
                "%ld in %s (entered again %ld times); scenes entered: %s; %d error lines; "
                "autoplayer %s in %.0f s\n",
                start.scene, session, s.events(), s.downs, s.aimed, s.twoFingers, s.moves, s.ups,
                s.cancels, s.nonsense, s.backKeys, s.steps, s.frames, inStart, start.scene,
                restarts, monkeyScenes.c_str(), counts.errors, route.c_str(),
                h.time() - handedOver);
    for (const auto& line : counts.lastErrors)
        std::printf("[monkey]   error: %s\n", line.c_str());
    std::fflush(stdout);

    std::string lastErrors;
    for (const auto& line : counts.lastErrors)
        lastErrors += "\n  " + line;
    EXPECT_TRUE(sawEnd && home) << "run " << session << " from " << start.scene << " (seed " << seed
                                << "): the autoplayer did not finish the game from " << leftIn
                                << " after the monkey's " << kEventsPerSession
                                << " events; route: " << route << "; last errors:" << lastErrors
                                << "\nthe scene now:" << describeScene(h);
}

class MonkeyRun : public ::testing::TestWithParam<size_t> {};

TEST_P(MonkeyRun, RandomInputThenTheAutoplayerFinishes) {
    const size_t index = GetParam();
    const StartCase& start = kCases[index];
    uint64_t seed = 0;
    std::string bad;
    ASSERT_TRUE(chosenSeed(seed, bad)) << bad;
    std::printf("[monkey] seed %llu (CK_MONKEY_SEED overrides); %d runs of %ld events from %s, "
                "%ld events over all scenes\n",
                (unsigned long long)seed, kSessions, kEventsPerSession, start.scene, kTotalEvents);
    std::fflush(stdout);
    installCrashReport();
    g_seed = seed;
    g_scene = start.scene;
    for (int session = 0; session < kSessions && !HasFailure(); ++session)
        runSession(start, seed, monkey::deriveSeed(seed, index * kSessions + session), session);
}

INSTANTIATE_TEST_SUITE_P(FromEveryScene, MonkeyRun, ::testing::Range<size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(kCases[info.param].scene);
                         });

} // namespace
