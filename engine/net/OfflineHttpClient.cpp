/*
 * Traces each request, then posts a job that fails it with status 0 and the error "offline",
 * without touching the network.
 */
#include "engine/net/OfflineHttpClient.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"

namespace ck {

void OfflineHttpClient::send(const HttpRequest& request, Completion completion) {
    Trace::instance().event(
        "http", {{"method", request.method}, {"url", request.url}, {"body", request.body}});
    // The job keeps its own copy of the URL because `request` is only borrowed for this call.
    MainThreadQueue::instance().post([url = request.url, completion = std::move(completion)] {
        logf(LogLevel::Info, "HTTP", "[%s] not sent: this run is offline", url.c_str());
        HttpResponse response;
        response.error = "offline";
        Trace::instance().event("http_done", {{"status", 0}, {"bytes", 0}, {"ok", false}});
        if (completion) completion(response);
    });
}

} // namespace ck
