#pragma once
#include "engine/platform/FrameSlices.h"
#include "engine/platform/WorkerThreads.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ck {

/// Writes whole settings files on one thread of its own, in the order they were handed over,
/// so a frame never waits for the disk (a flush costs two fsyncs). Where there are no threads
/// the main thread writes them in frame slices (`FrameSlices`) after the frame that handed
/// them over, one file a slice, so a burst of flushes in one frame is one write there too. Each
/// file is written by `writeFile`, which must leave the old file or the new one, never a mix; the
/// file on disk therefore always holds some earlier handed-over state, never a later one before an
/// earlier one. Every pending write is a background job of the main-thread queue, so the
/// headless clock holds until the disk has caught up, as a synchronous flush would.
class SettingsWriter {
public:
    using WriteFile = std::function<bool(const std::string& path, const std::string& text)>;

    enum class Scheduling { WorkerThread, FrameSlices };

    explicit SettingsWriter(WriteFile writeFile,
                            Scheduling scheduling = kWorkerThreads ? Scheduling::WorkerThread
                                                                   : Scheduling::FrameSlices);
    /// Writes what is still pending, then ends the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    /// Hands over the whole file; returns at once. A write of the same file still waiting
    /// takes the new text instead (in its place in the order); when the disk has fallen
    /// `kMaxPending` files behind, the newest pending one is replaced. Either way an
    /// intermediate state is skipped, the latest one never.
    void write(std::string path, std::string text);
    /// The same with the file's text made on the writer thread, from a snapshot the caller
    /// took (serialising a large store is the costly part of a flush).
    void write(std::string path, std::function<std::string()> makeText);
    /// Blocks until everything handed over is on disk. False when any write since the last
    /// call failed (each failure is logged where it happened).
    bool waitUntilWritten();

    static constexpr size_t kMaxPending = 32;

private:
    struct Pending {
        std::string path;
        std::function<std::string()> makeText;
    };
    void run();
    /// Writes the oldest pending file; with m_mutex held (unlocked while writing).
    void writeNext(std::unique_lock<std::mutex>& lock);
    bool slice(FrameSlices::Clock::time_point deadline);

    WriteFile m_writeFile;
    const Scheduling m_scheduling;
    uint64_t m_sliceJob = 0; // the frame slices' job while files wait there
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Pending> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_failed = false;
    std::thread m_thread;
};

} // namespace ck
