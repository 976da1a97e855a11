/*
 * Chooses the HTTP client the program uses, keeps the default CA bundle and brings finished
 * requests to the main thread. The platform's own client is picked at compile time, and one given
 * to setInstance takes its place until cleared. Client choice and CA bundle each have their own
 * mutex, so neither waits for the other. A finished request is first put into a uniform shape on
 * the calling thread, then logged, traced and completed in one queued task.
 */
#include "engine/net/HttpClient.h"

#ifdef __EMSCRIPTEN__
#include "engine/net/FetchHttpClient.h"
#else
#include "engine/net/CurlHttpClient.h"
#endif
#include "engine/platform/AssetSource.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"

#include <mutex>
#include <optional>

namespace ck {
namespace {

constexpr const char* kTag = "HTTP";

std::mutex g_caMutex;
std::string g_defaultCaBundle;

std::mutex g_clientMutex;

// Callers hold g_clientMutex while they use the returned reference.
std::unique_ptr<HttpClient>& replacement() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

} // namespace

HttpClient& HttpClient::instance() {
#ifdef __EMSCRIPTEN__
    static const std::unique_ptr<HttpClient> curlClient = makeFetchHttpClient();
#else
    static const std::unique_ptr<HttpClient> curlClient = makeCurlHttpClient();
#endif
    std::lock_guard lock(g_clientMutex);
    // A replacement's reference is good only until the next setInstance, which destroys that
    // client; the built-in one stays until exit.
    if (auto& r = replacement()) return *r;
    return *curlClient;
}

void HttpClient::setInstance(std::unique_ptr<HttpClient> client) {
    std::lock_guard lock(g_clientMutex);
    // The previous replacement is destroyed here under the lock, so its destructor must not call
    // instance() or setInstance().
    replacement() = std::move(client);
}

std::string HttpClient::defaultCaBundle() {
    std::lock_guard lock(g_caMutex);
    return g_defaultCaBundle;
}

void HttpClient::setDefaultCaBundle(std::string pem) {
    std::lock_guard lock(g_caMutex);
    g_defaultCaBundle = std::move(pem);
}

bool HttpClient::loadDefaultCaBundle(const std::string& assetPath) {
    std::optional<std::string> pem = AssetSource::instance().readAll(assetPath);
    if (!pem) {
        logf(LogLevel::Error, kTag, "[%s] CA bundle missing: the one in use stays as it was",
             assetPath.c_str());
        return false;
    }
    // Only the marker is searched for; the certificate itself is not parsed here.
    if (pem->find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        logf(LogLevel::Error, kTag,
             "[%s] holds no PEM certificate: the CA bundle in use stays as it was",
             assetPath.c_str());
        return false;
    }
    setDefaultCaBundle(std::move(*pem));
    return true;
}

void deliverOnMainThread(HttpResponse response, HttpClient::Completion completion, std::string url,
                         std::string method) {
    // A 404 reply still counts as succeeded and keeps its status and body.
    if (!response.succeeded) {
        response.status = 0;
        response.body.clear();
    }
    MainThreadQueue::instance().post([response = std::move(response),
                                      completion = std::move(completion), url = std::move(url),
                                      method = std::move(method)]() {
        if (!response.succeeded)
            logf(LogLevel::Error, kTag, "[%s] %s failed: %s", url.c_str(), method.c_str(),
                 response.error.c_str());
        Trace::instance().event("http_done", {{"status", response.status},
                                              {"bytes", response.body.size()},
                                              {"ok", response.succeeded}});
        // The response belongs to the queued task, so a completion must copy what it wants to
        // keep.
        if (completion) completion(response);
    });
}

} // namespace ck
