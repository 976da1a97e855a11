#include "engine/platform/SettingsWriter.h"

#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/WorkerThreads.h"

#include <utility>

namespace ck {

SettingsWriter::SettingsWriter(WriteFile writeFile, Scheduling scheduling)
    : m_writeFile(std::move(writeFile)), m_scheduling(scheduling) {
    if (scheduling == Scheduling::WorkerThread)
        m_thread = std::thread([this] { run(); });
    else
        FrameSlices::instance(); // outlives this writer, which may be a static
}

SettingsWriter::~SettingsWriter() {
    if (m_scheduling == Scheduling::FrameSlices) {
        waitUntilWritten();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void SettingsWriter::write(std::string path, std::string text) {
    write(std::move(path), [text = std::move(text)] { return text; });
}

void SettingsWriter::write(std::string path, std::function<std::string()> makeText) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    {
        std::lock_guard lock(m_mutex);
        // Only a file's latest state matters: one not yet begun is brought up to date in its
        // place, its job standing for this one. A burst of changes in one frame is one write.
        for (Pending& waiting : m_pending)
            if (waiting.path == path) {
                waiting.makeText = std::move(makeText);
                return;
            }
        if (m_pending.size() >= kMaxPending) {
            m_pending.back() = {std::move(path), std::move(makeText)};
            return; // the replaced file's job stands for this one
        }
        queue.beginBackgroundJob();
        m_pending.push_back({std::move(path), std::move(makeText)});
    }
    if (m_scheduling == Scheduling::FrameSlices) {
        if (!m_sliceJob)
            m_sliceJob = FrameSlices::instance().add(
                [this](FrameSlices::Clock::time_point deadline) { return slice(deadline); });
        return;
    }
    m_wake.notify_one();
}

bool SettingsWriter::waitUntilWritten() {
    std::unique_lock lock(m_mutex);
    if (m_scheduling == Scheduling::FrameSlices) {
        // Nothing else writes them: this call does, now.
        while (!m_pending.empty())
            writeNext(lock);
        if (m_sliceJob) FrameSlices::instance().cancel(std::exchange(m_sliceJob, 0));
        return !std::exchange(m_failed, false);
    }
    m_drained.wait(lock, [this] { return m_pending.empty() && !m_writing; });
    return !std::exchange(m_failed, false);
}

void SettingsWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) return; // stopping, and nothing is left to write
        writeNext(lock);
    }
}

bool SettingsWriter::slice(FrameSlices::Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    // One file at least: a slice that wrote nothing would leave the clock held for nothing.
    do {
        if (m_pending.empty()) break;
        writeNext(lock);
    } while (FrameSlices::Clock::now() < deadline);
    if (!m_pending.empty()) return false;
    m_sliceJob = 0;
    return true;
}

void SettingsWriter::writeNext(std::unique_lock<std::mutex>& lock) {
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    m_writing = true;
    lock.unlock();
    const bool ok = m_writeFile(next.path, next.makeText());
    lock.lock();
    m_writing = false;
    if (!ok) m_failed = true;
    if (m_pending.empty()) m_drained.notify_all();
    // After the state above is visible: a headless frame that waited may read the file.
    MainThreadQueue::instance().endBackgroundJob();
}

} // namespace ck
