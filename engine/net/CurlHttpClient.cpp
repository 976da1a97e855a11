#include "engine/net/CurlHttpClient.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

namespace ck {
namespace {

constexpr const char* kTag = "HTTP";
constexpr size_t kMaxResponseBytes = 1 << 20;

long milliseconds(double seconds) {
    if (!(seconds > 0)) return 0; // curl's own default
    if (seconds > 1e6) seconds = 1e6;
    return std::max(1L, std::lround(seconds * 1000));
}

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(std::string libraryFile) : m_libraryFile(std::move(libraryFile)) {
        // The worker logs and traces: make sure those singletons outlive this one.
        Trace::instance();
        MainThreadQueue::instance();
    }

    ~CurlHttpClient() override {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            multi = m_multi;
        }
        // A worker still loading curl sees the stop once it has.
        if (multi) m_curl->multi_wakeup(multi);
        if (m_worker.joinable()) m_worker.join();
        // Requests that never reached the worker.
        for (size_t i = 0; i < m_incoming.size(); ++i)
            MainThreadQueue::instance().endBackgroundJob();
        m_incoming.clear();
        if (m_multi) m_curl->multi_cleanup(m_multi);
    }

    void send(const HttpRequest& request, Completion completion) override {
        Trace::instance().event(
            "http", {{"method", request.method}, {"url", request.url}, {"body", request.body}});
        MainThreadQueue::instance().beginBackgroundJob();
        auto transfer = std::make_unique<Transfer>();
        transfer->request = request;
        transfer->completion = std::move(completion);
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop || !m_unavailable.empty()) {
                transfer->response.error = m_stop ? "client is shutting down" : m_unavailable;
                deliver(std::move(transfer));
                return;
            }
            m_incoming.push_back(std::move(transfer));
            if (!m_worker.joinable()) m_worker = std::thread([this] { run(); });
            multi = m_multi;
        }
        // Before the worker has its multi handle it looks at the queue without being woken.
        if (multi) m_curl->multi_wakeup(multi);
    }

    void stop() override {
        std::thread worker;
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (!m_worker.joinable()) return;
            m_stop = true;
            multi = m_multi;
            worker = std::move(m_worker);
        }
        // A worker still loading curl sees the stop once it has.
        if (multi) m_curl->multi_wakeup(multi);
        worker.join();
        std::lock_guard lock(m_mutex);
        // Requests that never reached the worker, as when the client goes.
        for (size_t i = 0; i < m_incoming.size(); ++i)
            MainThreadQueue::instance().endBackgroundJob();
        m_incoming.clear();
        if (m_multi) m_curl->multi_cleanup(m_multi);
        m_multi = nullptr;
        m_stop = false;
    }

private:
    struct Transfer {
        HttpRequest request;
        Completion completion;
        HttpResponse response;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        bool tooLarge = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->response.body.size() + n > kMaxResponseBytes) {
            t->tooLarge = true;
            return 0; // aborts the transfer with CURLE_WRITE_ERROR
        }
        t->response.body.append(data, n);
        return n;
    }

    /// Sets the easy handle up; false when curl refused an option (the error is in the transfer).
    bool configure(Transfer& t) const {
        const CurlLibrary& curl = *m_curl;
        const HttpRequest& r = t.request;
        CURL* c = t.easy;
        CURLcode rc = CURLE_OK;
        auto set = [&](CURLoption option, auto value) {
            if (rc == CURLE_OK) rc = curl.easy_setopt(c, option, value);
        };
        set(CURLOPT_URL, r.url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds(r.connectTimeoutSeconds));
        set(CURLOPT_TIMEOUT_MS, milliseconds(r.totalTimeoutSeconds));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        std::string bundle = r.caBundle;
        if (bundle.empty() && r.caFile.empty()) bundle = HttpClient::defaultCaBundle();
        if (!bundle.empty()) {
            // Copied by curl: the bytes need not outlive this call.
            curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
            set(CURLOPT_CAINFO_BLOB, &blob);
        } else if (!r.caFile.empty()) {
            set(CURLOPT_CAINFO, r.caFile.c_str());
        }
        set(CURLOPT_ERRORBUFFER, t.errorBuffer);
        set(CURLOPT_WRITEFUNCTION, &CurlHttpClient::onBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&t));

        if (r.method == "POST") {
            set(CURLOPT_POST, 1L);
        } else if (r.method == "HEAD") {
            set(CURLOPT_NOBODY, 1L);
        } else if (r.method != "GET") {
            set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        if (r.method == "POST" || (r.method != "GET" && r.method != "HEAD" && !r.body.empty())) {
            set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
            set(CURLOPT_POSTFIELDS, r.body.data());
        }

        for (const auto& [name, value] : r.headers) {
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t.headers = curl.slist_append(t.headers, line.c_str());
        }
        // No "Expect: 100-continue" round trip before a larger body.
        if (!r.body.empty()) t.headers = curl.slist_append(t.headers, "Expect:");
        if (t.headers) set(CURLOPT_HTTPHEADER, t.headers);

        if (rc != CURLE_OK) {
            t.response.error = std::string("bad request: ") + curl.easy_strerror(rc);
            return false;
        }
        return true;
    }

    /// Posts the completion to the main thread, then ends the background job.
    static void deliver(std::unique_ptr<Transfer> t) {
        deliverOnMainThread(std::move(t->response), std::move(t->completion), t->request.url,
                            t->request.method);
        MainThreadQueue::instance().endBackgroundJob();
    }

    void start(std::unique_ptr<Transfer> t) {
        t->easy = m_curl->easy_init();
        if (!t->easy) {
            t->response.error = "curl_easy_init failed";
            return deliver(std::move(t));
        }
        if (!configure(*t) || m_curl->multi_add_handle(m_multi, t->easy) != CURLM_OK) {
            if (t->response.error.empty()) t->response.error = "curl_multi_add_handle failed";
            release(*t);
            return deliver(std::move(t));
        }
        m_active.push_back(std::move(t));
    }

    void release(Transfer& t) const {
        if (t.easy) m_curl->easy_cleanup(t.easy);
        t.easy = nullptr;
        m_curl->slist_free_all(t.headers);
        t.headers = nullptr;
    }

    void finish(CURL* easy, CURLcode result) {
        auto it = std::find_if(m_active.begin(), m_active.end(),
                               [easy](const auto& t) { return t->easy == easy; });
        if (it == m_active.end()) return;
        std::unique_ptr<Transfer> t = std::move(*it);
        m_active.erase(it);
        m_curl->multi_remove_handle(m_multi, easy);
        if (result == CURLE_OK) {
            t->response.succeeded = true;
            m_curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->response.status);
        } else if (t->tooLarge) {
            t->response.error = "response body larger than 1 MiB";
        } else {
            t->response.error =
                stableError(t->errorBuffer[0] ? t->errorBuffer : m_curl->easy_strerror(result));
        }
        release(*t);
        deliver(std::move(t));
    }

    /// Loads curl and makes the multi handle (worker thread, before any transfer); false, with
    /// every request so far and from now on failed, when either cannot be had.
    bool begin() {
        std::string error;
        m_curl = loadCurlLibrary(m_libraryFile, error);
        CURLM* multi = m_curl ? m_curl->multi_init() : nullptr;
        if (m_curl && !multi) error = "curl_multi_init failed";
        std::deque<std::unique_ptr<Transfer>> failed;
        {
            std::lock_guard lock(m_mutex);
            m_multi = multi;
            if (multi) return true;
            m_unavailable = "libcurl is not available (" + m_libraryFile + ": " + error + ")";
            failed.swap(m_incoming);
        }
        logf(LogLevel::Error, kTag, "cannot load %s: %s; every request fails",
             m_libraryFile.c_str(), error.c_str());
        for (auto& t : failed) {
            t->response.error = m_unavailable;
            deliver(std::move(t));
        }
        return false;
    }

    void run() {
        if (!begin()) return;
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> incoming;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) break;
                incoming.swap(m_incoming);
            }
            for (auto& t : incoming)
                start(std::move(t));

            int running = 0;
            m_curl->multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* msg = m_curl->multi_info_read(m_multi, &left))
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);

            m_curl->multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        // Shutting down (static destruction): drop what is in flight, keep the job count right.
        for (auto& t : m_active) {
            m_curl->multi_remove_handle(m_multi, t->easy);
            release(*t);
            MainThreadQueue::instance().endBackgroundJob();
        }
        m_active.clear();
    }

    /// curl's error text without the timings it carries ("after 200 ms", "with 0 bytes
    /// received"), so that logs, and with them the trace, are the same on every run.
    std::string stableError(const std::string& text) const {
        return std::regex_replace(text, m_timing, "");
    }

    // A member, not a function-local static: the worker may use it until it is joined.
    const std::regex m_timing{
        " after [0-9]+ (ms|milliseconds)| with [0-9]+ (out of -?[0-9]+ )?bytes received"};
    const std::string m_libraryFile;
    // Set by the worker before it makes the multi handle, read by others only once that is
    // published under m_mutex.
    std::optional<CurlLibrary> m_curl;
    CURLM* m_multi = nullptr; // guarded by m_mutex until the worker is joined
    std::mutex m_mutex;
    bool m_stop = false;
    std::string m_unavailable; // why no request can be sent; guarded by m_mutex
    std::deque<std::unique_ptr<Transfer>> m_incoming; // guarded by m_mutex
    std::vector<std::unique_ptr<Transfer>> m_active;  // worker thread only
    std::thread m_worker;
};

} // namespace

std::unique_ptr<HttpClient> makeCurlHttpClient(std::string libraryFile) {
    return std::make_unique<CurlHttpClient>(std::move(libraryFile));
}

} // namespace ck
