/*
 * Drives the game without a window on a virtual clock: main reads the replay, boots, loops through
 * run and turns the result into an exit code, while run repeats frame until something ends it. A
 * frame waits for background jobs, lets the replay queue input, steps the Director singleton and
 * asks the replay how it stands. The clock itself is read from the Director, so the runner holds
 * only its step length.
 */
#include "desktop/HeadlessRunner.h"

#include "desktop/Boot.h"
#include "desktop/Options.h"
#include "desktop/RunReplay.h"
#include "desktop/Signals.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/Trace.h"

#include <cstdio>

namespace ck {
namespace {
constexpr const char* kTag = "HEADLESS";
// Rounding can leave the clock a hair under the requested end; without this slack one frame too
// many would run.
constexpr double kEpsilon = 1e-9;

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
    // The replay gets the time at which this frame will end, so input due within the frame is
    // queued before the step.
    if (replay) status = replay->pump(d.time() + m_step);
    if (status == ReplayDriver::Status::Failed) return status;
    d.step(m_step);
    if (replay) status = replay->afterFrame();
    return status;
}

RunOutcome HeadlessRunner::run(ReplayDriver* replay, std::optional<double> quitAfter) {
    Director& d = Director::instance();
    for (;;) {
        // Tested before the frame, so a limit of 0 steps nothing here.
        if (quitAfter && d.time() + kEpsilon >= *quitAfter) break;
        ReplayDriver::Status status = frame(replay);
        if (status == ReplayDriver::Status::Failed) return {replay->exitCode(), replay->error()};
        if (status == ReplayDriver::Status::Finished) break;
        if (quitRequested()) break;
    }
    return endedRun();
}

int HeadlessRunner::main(const Options& options) {
    RunReplay replay;
    if (!replay.read(options.replayPath)) return RunReplay::kBadScript;

    for (const std::string& line : optionsWithoutEffect(options))
        logMessage(LogLevel::Warning, kTag, line);
    BootConfig config = bootConfigFrom(options);
    config.headless = true;
    config.drawEveryFrame = options.draw;
    Boot boot;
    BootResult booted = boot.start(config);
    if (!booted.ok()) {
        printEndLine("cupcake-kitchen: " + booted.error);
        return booted.exitCode;
    }
    if (!replay.checkScenes(boot)) return RunReplay::kBadScript;

    RunOutcome outcome;
    {
        QuitOnSignals signals;
        HeadlessRunner runner(options.step);
        outcome = runner.run(replay.driver(), options.quitAfter);
        boot.shutdown();
    }
    outcome = QuitOnSignals::withSignal(outcome);
    // Read after shutdown, so write failures that happen during it are taken into account too.
    outcome = withTraceFailure(outcome, Trace::instance().writeError());
    outcome = withWriteFailures(outcome, boot.writeFailures());
    if (!outcome.ok()) printEndLine(outcome.error);
    return outcome.exitCode;
}

} // namespace ck
