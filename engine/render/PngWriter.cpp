#include "engine/render/PngWriter.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"
#include "engine/render/Texture.h"

#include <SDL.h>

namespace ck {

PngWriter::PngWriter(Scheduling scheduling) : m_scheduling(scheduling) {
    // A writer kept in a static may still be finishing writes while statics are destroyed;
    // what its worker logs into must outlive it, so it is made first.
    Trace::instance();
    if (scheduling == Scheduling::FrameSlices) FrameSlices::instance();
}

PngWriter::~PngWriter() {
    if (m_scheduling == Scheduling::FrameSlices) {
        // Every pending write is finished here, as a worker would before it is joined.
        if (m_sliceJob) FrameSlices::instance().cancel(m_sliceJob);
        while (!slice(FrameSlices::Clock::time_point::max())) {
        }
        return;
    }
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
    Job job{std::move(pixels),  std::move(path), std::move(done), tag,
            std::move(failure), speed,           nullptr};
    if (m_scheduling == Scheduling::FrameSlices) {
        m_jobs.push_back(std::move(job));
        if (!m_sliceJob)
            m_sliceJob = FrameSlices::instance().add(
                [this](FrameSlices::Clock::time_point deadline) { return slice(deadline); });
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_worker.joinable()) m_worker = std::thread([this] { work(); });
    }
    m_wake.notify_one();
}

void PngWriter::complete(Job& job, bool ok) {
    if (!ok) logMessage(LogLevel::Error, job.tag, job.failure);
    job.pixels.reset();
    MainThreadQueue::instance().post([done = std::move(job.done), ok, path = job.path] {
        if (done) done(ok, path);
    });
    MainThreadQueue::instance().endBackgroundJob();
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
        complete(job, job.pixels->savePng(job.path, job.speed));
    }
    // SDL keeps an error string per thread; this thread is not SDL's, so free it here.
    SDL_TLSCleanup();
}

// The main thread's share of the writes: rows until the deadline, then the file whole once its
// last row is encoded.
bool PngWriter::slice(FrameSlices::Clock::time_point deadline) {
    while (!m_jobs.empty()) {
        Job& job = m_jobs.front();
        const Texture& pixels = *job.pixels;
        if (!job.encoder) {
            if (pixels.isEmpty()) {
                complete(job, pixels.savePng(job.path, job.speed)); // says it is empty
                m_jobs.pop_front();
                continue;
            }
            job.encoder = std::make_unique<PngRowEncoder>(
                pixels.width(), pixels.height(),
                [&pixels](int y, uint8_t* out) { pixels.pngRow(y, out); }, job.speed);
        }
        bool encoded = false;
        do {
            encoded = job.encoder->advance(kRowsPerLook);
        } while (!encoded && FrameSlices::Clock::now() < deadline);
        if (!encoded) return false;
        complete(job, Texture::writeEncodedPng(job.path, *job.encoder));
        m_jobs.pop_front();
        if (FrameSlices::Clock::now() >= deadline) break;
    }
    if (!m_jobs.empty()) return false;
    m_sliceJob = 0;
    return true;
}

} // namespace ck
