#pragma once
#include "engine/render/PngWriter.h"

#include <string>
#include <vector>

namespace ck {

class Texture;

/// Screen captures: each request waits for the next drawn frame, which is copied at once and
/// written by a `PngWriter` into the writable directory; the completion comes on the main
/// thread with success and the full path.
class ScreenCapture {
public:
    /// Asks for the next drawn frame to be written to `fileName`.
    void request(PngWriter::Done done, std::string fileName);
    bool hasRequests() const { return !m_requests.empty(); }
    /// Hands every request a copy of `frame`, just drawn; `directory` is prefixed to the file
    /// names.
    void serve(const Texture& frame, const std::string& directory, PngWriter& writer);
    /// Forgets the requests not served yet (writes already handed over still finish).
    void dropRequests() { m_requests.clear(); }

private:
    struct Request {
        PngWriter::Done done;
        std::string fileName;
    };
    std::vector<Request> m_requests;
};

} // namespace ck
