#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace ck {

/// Work that a desktop build hands to a thread, cut into slices that the main thread runs
/// between frames where there are no threads (the browser): a frame pays for a few
/// milliseconds of it, never for a whole job. Each frame every job gets a turn, in the order
/// they were added (a slice does a little at least, however late its turn comes), so a short
/// job never waits for a long one to end. Main thread only.
class FrameSlices {
public:
    using Clock = std::chrono::steady_clock;
    /// Does a part of the job, stopping soon after `deadline` (a slice that cannot be cut,
    /// such as one small file, may run past it); true when the job is done.
    using Slice = std::function<bool(Clock::time_point deadline)>;

    /// How long the slices of one frame run: a few milliseconds, so a frame's own work and
    /// its share of these stay well under a frame at 60 a second.
    static constexpr std::chrono::microseconds kFrameShare{3000};

    static FrameSlices& instance();

    /// Adds a job; the returned id lets its owner take it back unfinished (`cancel`).
    uint64_t add(Slice slice);
    /// Removes a job that is not done (its owner is going); an unknown id is ignored.
    void cancel(uint64_t id);
    /// Runs slices until `share` has passed or no job is left; true while jobs remain.
    bool run(Clock::duration share = kFrameShare);
    /// Runs every job to its end now (the program is ending, or a caller must wait for them).
    void finishAll();
    bool pending() const { return !m_jobs.empty(); }

private:
    struct Job {
        uint64_t id;
        Slice slice;
    };
    std::vector<Job> m_jobs;
    uint64_t m_nextId = 1;
    uint64_t m_running = 0; // the job whose slice runs now, 0 for none
    bool m_runningCancelled = false;
};

} // namespace ck
