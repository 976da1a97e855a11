#pragma once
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

/// Writes images as PNG files on one worker thread of its own, in the order they were handed
/// over, while the game goes on. Each completion is posted to the main-thread queue with
/// success and the path. From `write` until its completion is posted, a write counts as a
/// background job (the headless clock holds for it). The worker starts with the first write;
/// destruction lets every pending write finish, then joins it.
class PngWriter {
public:
    using Done = std::function<void(bool ok, const std::string& path)>;

    PngWriter();
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    /// Queues `pixels` for `path`; the caller must not change them until `done` runs. A failed
    /// write logs `failure` as an error under `tag` (the writer names the cause before it).
    void write(std::shared_ptr<const Texture> pixels, std::string path, Done done, const char* tag,
               std::string failure, PngSpeed speed = PngSpeed::Compact);

private:
    struct Job {
        std::shared_ptr<const Texture> pixels;
        std::string path;
        Done done;
        const char* tag = "";
        std::string failure;
        PngSpeed speed = PngSpeed::Compact;
    };
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace ck
