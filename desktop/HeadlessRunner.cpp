#include "desktop/HeadlessRunner.h"

#include "desktop/Boot.h"
#include "desktop/Options.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/RunControl.h"

#include <csignal>
#include <cstdio>
#include <memory>

namespace ck {
namespace {
constexpr const char* kTag = "HEADLESS";
constexpr double kEpsilon = 1e-9;

volatile std::sig_atomic_t g_signal = 0;

// Ctrl+C or a kill ends the run after the current frame, so the settings are flushed and a
// temporary data folder is removed.
extern "C" void onSignal(int sig) {
    g_signal = sig;
    requestQuit();
}
} // namespace

HeadlessRunner::HeadlessRunner(double stepSeconds)
    : m_step(stepSeconds > 0 ? stepSeconds : 1.0 / 60) {}

void HeadlessRunner::holdForBackgroundJobs() {
    MainThreadQueue& q = MainThreadQueue::instance();
    if (q.backgroundJobs() == 0) return;
    if (!q.waitForBackgroundJobs(kJobTimeout))
        logf(LogLevel::Error, kTag,
             "%d background jobs still running after %g s; going on without them",
             q.backgroundJobs(), kJobTimeout);
}

ReplayDriver::Status HeadlessRunner::frame(ReplayDriver* replay) {
    holdForBackgroundJobs();
    Director& d = Director::instance();
    ReplayDriver::Status status = ReplayDriver::Status::Running;
    if (replay) status = replay->pump(d.time() + m_step);
    if (status == ReplayDriver::Status::Failed) return status;
    d.step(m_step);
    if (replay) status = replay->afterFrame();
    return status;
}

RunOutcome HeadlessRunner::run(ReplayDriver* replay, std::optional<double> quitAfter) {
    Director& d = Director::instance();
    for (;;) {
        if (quitAfter && d.time() + kEpsilon >= *quitAfter) break;
        ReplayDriver::Status status = frame(replay);
        if (status == ReplayDriver::Status::Failed) return {replay->exitCode(), replay->error()};
        if (status == ReplayDriver::Status::Finished) break;
        if (quitRequested()) break;
    }
    return {};
}

int HeadlessRunner::main(const Options& options) {
    std::unique_ptr<ReplayDriver> replay;
    if (!options.replayPath.empty()) {
        std::string error;
        replay = ReplayDriver::fromFile(options.replayPath, error);
        if (!replay) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }

    BootConfig config = bootConfigFrom(options);
    config.headless = true;
    config.drawEveryFrame = options.draw;
    Boot boot;
    BootResult booted = boot.start(config);
    if (!booted.ok()) {
        std::fprintf(stderr, "cupcake-kitchen: %s\n", booted.error.c_str());
        return booted.exitCode;
    }
    if (replay) {
        if (std::string bad = replay->checkSceneNames(); !bad.empty()) {
            boot.shutdown();
            std::fprintf(stderr, "%s\n", bad.c_str());
            return 2;
        }
    }

    g_signal = 0;
    auto oldInt = std::signal(SIGINT, onSignal);
    auto oldTerm = std::signal(SIGTERM, onSignal);
    HeadlessRunner runner(options.step);
    RunOutcome outcome = runner.run(replay.get(), options.quitAfter);
    boot.shutdown();
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    if (g_signal != 0 && outcome.ok())
        outcome = {128 + int(g_signal), std::string("cupcake-kitchen: interrupted (") +
                                            (g_signal == SIGINT ? "SIGINT" : "SIGTERM") + ")"};
    outcome = withWriteFailures(outcome, boot.writeFailures());
    if (!outcome.ok()) std::fprintf(stderr, "%s\n", outcome.error.c_str());
    return outcome.exitCode;
}

} // namespace ck
