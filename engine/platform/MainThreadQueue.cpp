/*
 * Moves callables from posting threads to the caller of `runPending`, and counts background jobs
 * so that a thread can wait for none to be left. One mutex guards the queue and the count;
 * callables run with it released, so they may post again.
 */
#include "engine/platform/MainThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace ck {

MainThreadQueue& MainThreadQueue::instance() {
    // Never destroyed: worker threads may still post while static destructors run.
    static MainThreadQueue* queue = new MainThreadQueue;
    return *queue;
}

void MainThreadQueue::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(fn));
}

void MainThreadQueue::runPending() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(m_mutex);
        // The swap empties the shared queue in one step, so posting threads are held up for a
        // moment and not for the whole run.
        work.swap(m_queue);
    }
    for (size_t i = 0; i < work.size(); ++i) {
        try {
            work[i]();
        } catch (...) {
            // Keep what did not run yet, ahead of anything posted meanwhile, then let it fly.
            std::lock_guard lock(m_mutex);
            // The item that threw is dropped: if index 1 of 4 throws, 2 and 3 go back to the
            // front.
            m_queue.insert(m_queue.begin(), std::make_move_iterator(work.begin() + i + 1),
                           std::make_move_iterator(work.end()));
            throw;
        }
    }
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(m_mutex);
    return m_queue.empty();
}

void MainThreadQueue::beginBackgroundJob() {
    std::lock_guard lock(m_mutex);
    ++m_jobs;
}

void MainThreadQueue::endBackgroundJob() {
    bool idle;
    {
        std::lock_guard lock(m_mutex);
        // An unmatched end leaves the count at zero instead of making it negative.
        if (m_jobs > 0) --m_jobs;
        idle = m_jobs == 0;
    }
    if (idle) m_idle.notify_all();
}

int MainThreadQueue::backgroundJobs() const {
    std::lock_guard lock(m_mutex);
    return m_jobs;
}

bool MainThreadQueue::waitForBackgroundJobs(double timeoutSeconds) {
    std::unique_lock lock(m_mutex);
    // Written as a negation so that NaN, like zero or a negative, checks the count without
    // waiting.
    if (!(timeoutSeconds > 0)) return m_jobs == 0;
    if (timeoutSeconds > 1e7) timeoutSeconds = 1e7; // keeps the duration cast in range
    auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(timeoutSeconds));
    return m_idle.wait_for(lock, timeout, [this] { return m_jobs == 0; });
}

} // namespace ck
