#pragma once
#include "desktop/ReplayDriver.h"
#include "desktop/RunOutcome.h"

#include <optional>

namespace ck {

struct Options;

/// Runs the game on a virtual clock in fixed steps, as fast as the CPU allows, with no window
/// and no sound device. Work off the main thread holds the clock: before a frame, running
/// background jobs are awaited (up to 35 s), so their completions land in that frame and a
/// trace is the same on every run.
class HeadlessRunner {
public:
    static constexpr double kJobTimeout = 35;

    explicit HeadlessRunner(double stepSeconds = 1.0 / 60);
    double stepSeconds() const { return m_step; }

    /// One frame: holds for background jobs, lets the replay queue what is due, steps.
    /// Returns the replay's status after the frame (Running without a replay).
    ReplayDriver::Status frame(ReplayDriver* replay);

    /// Frames until the replay ends, `quitAfter` virtual seconds have passed since launch, or
    /// the game asks to quit (`requestQuit`), whichever comes first.
    RunOutcome run(ReplayDriver* replay, std::optional<double> quitAfter);

    /// The whole headless program: read the replay, boot, run, shut down; returns the exit
    /// code after printing one line on failure.
    static int main(const Options& options);

    /// Blocks while background jobs run (up to `kJobTimeout`; a timeout is logged).
    static void holdForBackgroundJobs();

private:
    double m_step;
};

} // namespace ck
