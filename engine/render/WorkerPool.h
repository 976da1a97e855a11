#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ck {

/// Threads that run one job together: `run(job)` calls `job(i)` once for each `i` in
/// 0 .. threads() - 1, index 0 on the calling thread, and returns when every call has returned.
/// The threads wait between jobs and are joined by the destructor. One `run` at a time.
class WorkerPool {
public:
    /// `threads` counts the caller's own (at least 1).
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return m_count; }
    void run(const std::function<void(int)>& job);

private:
    void loop(int index);

    int m_count = 1;
    std::mutex m_mutex;
    std::condition_variable m_start, m_finished;
    const std::function<void(int)>* m_job = nullptr;
    uint64_t m_generation = 0;
    int m_remaining = 0;
    bool m_quit = false;
    std::vector<std::thread> m_threads; // last: started once everything above is set
};

} // namespace ck
