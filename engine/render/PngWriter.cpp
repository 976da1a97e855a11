#include "engine/render/PngWriter.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"
#include "engine/platform/WorkerThreads.h"
#include "engine/render/Texture.h"

#include <SDL.h>

namespace ck {

PngWriter::PngWriter() {
    // A writer kept in a static may still be finishing writes while statics are destroyed;
    // what its worker logs into must outlive it, so it is made first.
    Trace::instance();
}

PngWriter::~PngWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable()) m_worker.join();
}

void PngWriter::write(std::shared_ptr<const Texture> pixels, std::string path, Done done,
                      const char* tag, std::string failure, PngSpeed speed) {
    MainThreadQueue::instance().beginBackgroundJob();
    if constexpr (!kWorkerThreads) {
        // No worker: written now; the completion still comes through the queue, as it would.
        bool ok = pixels->savePng(path, speed);
        if (!ok) logMessage(LogLevel::Error, tag, failure);
        pixels.reset();
        MainThreadQueue::instance().post([done = std::move(done), ok, path] {
            if (done) done(ok, path);
        });
        MainThreadQueue::instance().endBackgroundJob();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(
            {std::move(pixels), std::move(path), std::move(done), tag, std::move(failure), speed});
        if (!m_worker.joinable()) m_worker = std::thread([this] { work(); });
    }
    m_wake.notify_one();
}

void PngWriter::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) break; // stopping, and nothing left to write
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        bool ok = job.pixels->savePng(job.path, job.speed);
        if (!ok) logMessage(LogLevel::Error, job.tag, job.failure);
        job.pixels.reset();
        MainThreadQueue::instance().post([done = std::move(job.done), ok, path = job.path] {
            if (done) done(ok, path);
        });
        MainThreadQueue::instance().endBackgroundJob();
    }
    // SDL keeps an error string per thread; this thread is not SDL's, so free it here.
    SDL_TLSCleanup();
}

} // namespace ck
