#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ck {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body; // raw bytes
    std::vector<std::pair<std::string, std::string>> headers;
    double connectTimeoutSeconds = 10;
    double totalTimeoutSeconds = 30;
    /// Extra CA bundle to trust (tests with a self-signed server); empty = system store.
    std::string caFile;
    /// CA certificates to trust as PEM bytes, instead of caFile and the default bundle.
    std::string caBundle;
};

struct HttpResponse {
    bool succeeded = false; // transport-level success (a reply arrived)
    long status = 0;        // HTTP status, 0 when no reply
    std::string body;
    std::string error; // transport error text when !succeeded
};

/// HTTP client: the request runs on a worker thread (libcurl, TLS verified, see
/// CurlHttpClient); the completion is delivered on the main thread through the MainThreadQueue.
/// Every request and completion is traced (`http`, `http_done`).
class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;
    virtual void send(const HttpRequest& request, Completion completion) = 0;
    /// Ends the client's worker thread, if it has one (requests still in flight are dropped);
    /// the next request starts it again. The game calls it when it shuts down: no worker may
    /// outlive that into the exit handlers, where the TLS library behind libcurl tidies up and
    /// a worker ending after it would leave its per-thread state behind.
    virtual void stop() {}

    static HttpClient& instance();
    /// Tests may swap in a scripted client; nullptr restores the libcurl one.
    static void setInstance(std::unique_ptr<HttpClient> client);

    /// The CA certificates (PEM bytes) every request that names none of its own trusts;
    /// empty: the system's store. Android has no CA file curl could find, so the app ships a
    /// bundle in its assets and sets it at start-up.
    static void setDefaultCaBundle(std::string pem);
    static std::string defaultCaBundle();
    /// Reads the default bundle through the asset source; false, with a log line, when the
    /// asset is missing or holds no certificate (the default is then left as it was).
    static bool loadDefaultCaBundle(const std::string& assetPath);
};

/// Hands a finished request to the main thread: a failed one as status 0 with no body, logged
/// with its URL and method, every one traced (`http_done`), then `completion`. Safe from any
/// thread; each client ends its requests through it.
void deliverOnMainThread(HttpResponse response, HttpClient::Completion completion, std::string url,
                         std::string method);

} // namespace ck
