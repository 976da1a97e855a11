/*
 * Queues capture requests and, when a frame is served, hands the writer a separate pixel copy for
 * each one.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/render/Texture.h"

namespace ck {

void ScreenCapture::request(PngWriter::Done done, std::string fileName) {
    m_requests.push_back({std::move(done), std::move(fileName)});
}

void ScreenCapture::serve(const Texture& frame, const std::string& directory, PngWriter& writer) {
    if (m_requests.empty()) return;
    // Taking the list first lets a request() made during the loop queue for the next serve without
    // disturbing this iteration.
    auto requests = std::move(m_requests);
    m_requests.clear();
    for (auto& req : requests) {
        // No separator is added: "shots/" and "a.png" give "shots/a.png".
        std::string path = directory + req.fileName;
        // Copy the frame now: the next one is drawn while the worker writes this one.
        auto copy = std::make_shared<const Texture>(
            frame.width(), frame.height(),
            std::vector<uint32_t>(frame.pixels(),
                                  frame.pixels() + size_t(frame.width()) * frame.height()));
        // Built before path is moved from below.
        std::string failure = "cannot write " + path;
        writer.write(std::move(copy), std::move(path), std::move(req.done), "CAPTURE",
                     std::move(failure));
    }
}

} // namespace ck
