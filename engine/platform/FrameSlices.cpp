#include "engine/platform/FrameSlices.h"

#include <algorithm>

namespace ck {

FrameSlices& FrameSlices::instance() {
    static FrameSlices slices;
    return slices;
}

uint64_t FrameSlices::add(Slice slice) {
    const uint64_t id = m_nextId++;
    m_jobs.push_back({id, std::move(slice)});
    return id;
}

void FrameSlices::cancel(uint64_t id) {
    if (id == m_running) m_runningCancelled = true;
    std::erase_if(m_jobs, [id](const Job& job) { return job.id == id; });
}

bool FrameSlices::run(Clock::duration share) {
    const Clock::time_point deadline = Clock::now() + share;
    while (!m_jobs.empty()) {
        // A turn for every job, in order: a slice does some work however late it is called,
        // so a settings file is not kept waiting behind a picture.
        for (size_t i = 0; i < m_jobs.size();) {
            // Moved out while it runs: a slice may add jobs, or end its own owner.
            Job job = std::move(m_jobs[i]);
            m_jobs.erase(m_jobs.begin() + std::ptrdiff_t(i));
            m_running = job.id;
            m_runningCancelled = false;
            const bool done = job.slice(deadline);
            m_running = 0;
            if (done || m_runningCancelled) continue;
            m_jobs.insert(m_jobs.begin() + std::ptrdiff_t(std::min(i, m_jobs.size())),
                          std::move(job));
            ++i;
        }
        if (Clock::now() >= deadline) break;
    }
    return !m_jobs.empty();
}

void FrameSlices::finishAll() {
    while (run(std::chrono::hours(1))) {
    }
}

} // namespace ck
