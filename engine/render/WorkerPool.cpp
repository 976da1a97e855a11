/*
 * Passes each job to the workers as a pointer and a generation count under one mutex, then waits
 * until they have counted m_remaining down to zero.
 */
#include "engine/render/WorkerPool.h"

#include <algorithm>

namespace ck {

WorkerPool::WorkerPool(int threads) : m_count(std::max(1, threads)) {
    // Index 0 is the caller's: a count of 4 starts three threads, 1 starts none.
    for (int i = 1; i < m_count; ++i)
        m_threads.emplace_back([this, i] { loop(i); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_start.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void WorkerPool::run(const std::function<void(int)>& job) {
    if (m_count == 1) {
        job(0);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_remaining = m_count - 1;
        // A worker compares this with the last value it saw, so it runs the job once even if it
        // was not yet waiting when notified.
        ++m_generation;
    }
    m_start.notify_all();
    job(0);
    std::unique_lock lock(m_mutex);
    // m_job points at the caller's function, which must outlive the workers' calls.
    m_finished.wait(lock, [&] { return m_remaining == 0; });
    m_job = nullptr;
}

void WorkerPool::loop(int index) {
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_start.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit) return;
            seen = m_generation;
            job = m_job;
        }
        (*job)(index);
        std::lock_guard lock(m_mutex);
        if (--m_remaining == 0) m_finished.notify_one();
    }
}

} // namespace ck
