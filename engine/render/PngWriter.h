#pragma once
#include "engine/platform/FrameSlices.h"
#include "engine/platform/WorkerThreads.h"
#include "engine/render/PngFile.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ck {

class Texture;

/// Writes images as PNG files while the game goes on, in the order they were handed over:
/// on one worker thread of its own, or where there are no threads in frame slices
/// (`FrameSlices`), a band of rows at a time, so no frame waits for a whole picture. Each
/// completion is posted to the main-thread queue with success and the path. From `write` until
/// its completion is posted, a write counts as a background job (the headless clock holds for
/// it). The worker starts with the first write; destruction lets every pending write finish,
/// then joins it.
class PngWriter {
public:
    using Done = std::function<void(bool ok, const std::string& path)>;
    enum class Scheduling { WorkerThread, FrameSlices };

    explicit PngWriter(Scheduling scheduling = kWorkerThreads ? Scheduling::WorkerThread
                                                              : Scheduling::FrameSlices);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    /// Queues `pixels` for `path`; the caller must not change them until `done` runs. A failed
    /// write logs `failure` as an error under `tag` (the writer names the cause before it).
    void write(std::shared_ptr<const Texture> pixels, std::string path, Done done, const char* tag,
               std::string failure, PngSpeed speed = PngSpeed::Compact);

    /// Rows encoded between two looks at the slice's deadline.
    static constexpr int kRowsPerLook = 8;

private:
    struct Job {
        std::shared_ptr<const Texture> pixels;
        std::string path;
        Done done;
        const char* tag = "";
        std::string failure;
        PngSpeed speed = PngSpeed::Compact;
        std::unique_ptr<PngRowEncoder> encoder; // in frame slices, once begun
    };
    void work();
    bool slice(FrameSlices::Clock::time_point deadline);
    static void complete(Job& job, bool ok);

    const Scheduling m_scheduling;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_worker;
    uint64_t m_sliceJob = 0; // the frame slices' job while writes wait there
};

} // namespace ck
