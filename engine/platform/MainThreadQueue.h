#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace ck {

/// Work posted from any thread, run on the main thread at the start of the next frame.
/// Pending work counts as "held work" for the headless clock (see `pendingWork`).
class MainThreadQueue {
public:
    static MainThreadQueue& instance();

    void post(std::function<void()> fn);
    /// Runs everything posted so far (on the main thread). Work posted while running waits.
    void runPending();
    bool empty() const;

    /// Background jobs (HTTP requests, capture writes) announce themselves so the headless
    /// runner can hold its virtual clock until they finish: begin before starting the work,
    /// end after posting the completion.
    void beginBackgroundJob();
    void endBackgroundJob();
    int backgroundJobs() const;
    /// Blocks until no background job runs or `timeoutSeconds` pass; returns true when idle.
    bool waitForBackgroundJobs(double timeoutSeconds);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::function<void()>> m_queue;
    int m_jobs = 0;
};

} // namespace ck
