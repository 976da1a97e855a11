/*
 * Sends HTTP requests through the browser's fetch when built with Emscripten. Each accepted
 * request is parked in a map under a fresh id, and the script gets that id with the request data.
 * When the fetch ends, the script calls the exported C function, which takes the entry out of the
 * map and hands the response to the main-thread delivery. An id that is no longer in the map is
 * ignored, which is how stopping drops requests in flight.
 */
#ifdef __EMSCRIPTEN__
#include "engine/net/FetchHttpClient.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"

#include <emscripten.h>

#include <map>

namespace ck {
namespace {

constexpr size_t kMaxResponseBytes = 1 << 20;

struct Pending {
    HttpRequest request;
    HttpClient::Completion completion;
};

// The exported callback gets only an id, so it finds the request and its completion here.
std::map<int, Pending>& pending() {
    static std::map<int, Pending> all;
    return all;
}

// Matches prefixes by exact case. The local forms end in a colon or slash, so a longer host name
// that merely begins with localhost is refused.
bool allowedUrl(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return true;
    for (const char* local : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:",
                              "http://localhost/", "http://[::1]:", "http://[::1]/"})
        if (url.rfind(local, 0) == 0) return true;
    return false;
}

void deliver(const HttpRequest& request, HttpClient::Completion completion, HttpResponse response) {
    deliverOnMainThread(std::move(response), std::move(completion), request.url, request.method);
}

// Starts one request; the page calls ck_fetch_done(id, ...) once with its end.
// headers: "name\nvalue\n" pairs. (JavaScript: not for clang-format.)
// clang-format off
EM_JS(void, ck_fetch_start,
      (int id, const char* method, const char* url, const char* headers, const char* body,
       int bodySize, double timeoutMs, int maxBytes), {
  const lines = UTF8ToString(headers).split("\n");
  const h = new Headers();
  for (let i = 0; i + 1 < lines.length; i += 2) h.append(lines[i], lines[i + 1]);
  const init = {method: UTF8ToString(method), headers: h, redirect: "manual",
                cache: "no-store", credentials: "omit"};
  if (bodySize > 0) init.body = HEAPU8.slice(body, body + bodySize);
  const abort = new AbortController();
  init.signal = abort.signal;
  const timer = timeoutMs > 0 ? setTimeout(() => abort.abort(), timeoutMs) : 0;
  const done = (status, bytes, error) => {
    if (timer) clearTimeout(timer);
    const n = bytes ? bytes.length : 0;
    const data = n ? _malloc(n) : 0;
    if (n) HEAPU8.set(bytes, data);
    const text = stringToNewUTF8(error || "");
    _ck_fetch_done(id, status, data, n, text);
    if (data) _free(data);
    _free(text);
  };
  fetch(UTF8ToString(url), init)
    .then(async (reply) => {
      if (reply.type === "opaqueredirect") return done(0, null, "redirect not followed");
      const bytes = new Uint8Array(await reply.arrayBuffer());
      if (bytes.length > maxBytes) return done(0, null, "reply larger than 1 MB");
      done(reply.status, bytes, "");
    })
    .catch((e) => done(0, null, abort.signal.aborted ? "timed out" : String(e)));
});
// clang-format on

class FetchHttpClient final : public HttpClient {
public:
    void send(const HttpRequest& request, Completion completion) override {
        Trace::instance().event(
            "http", {{"method", request.method}, {"url", request.url}, {"body", request.body}});
        if (!allowedUrl(request.url)) {
            HttpResponse refused;
            refused.error = "only https:// addresses are asked from the browser";
            deliver(request, std::move(completion), std::move(refused));
            return;
        }
        // The count goes on across stop(), so a late reply to a dropped request cannot match a
        // newer one.
        static int nextId = 0;
        int id = ++nextId;
        std::string headers;
        for (const auto& [name, value] : request.headers)
            headers += name + "\n" + value + "\n";
        pending()[id] = {request, std::move(completion)};
        // The script copies the strings and body before it returns, so these pointers need only
        // last for the call. A timeout of 2.5 s goes over as 2500; zero or less sets no timer.
        ck_fetch_start(id, request.method.c_str(), request.url.c_str(), headers.c_str(),
                       request.body.data(), int(request.body.size()),
                       request.totalTimeoutSeconds * 1000, int(kMaxResponseBytes));
    }

    // Requests in flight are dropped: their replies find no one waiting.
    void stop() override { pending().clear(); }
};

} // namespace

std::unique_ptr<HttpClient> makeFetchHttpClient() {
    return std::make_unique<FetchHttpClient>();
}

} // namespace ck

extern "C" EMSCRIPTEN_KEEPALIVE void ck_fetch_done(int id, int status, const char* data, int size,
                                                   const char* error) {
    auto& all = ck::pending();
    auto found = all.find(id);
    if (found == all.end()) return;
    // Taken out of the map before delivery, so a request completes at most once.
    ck::Pending p = std::move(found->second);
    all.erase(found);
    ck::HttpResponse response;
    // The script reports its failures as status 0. A 404 reply therefore still counts as
    // succeeded, with 404 as its status.
    response.succeeded = status > 0;
    response.status = status;
    // Copied now, since the script frees the buffer as soon as this function returns.
    if (size > 0) response.body.assign(data, size_t(size));
    response.error = error ? error : "";
    ck::deliver(p.request, std::move(p.completion), std::move(response));
}
#endif
