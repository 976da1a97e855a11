// The libcurl client against loopback cpp-httplib servers (127.0.0.1 only, port 0).
#include "engine/net/HttpClient.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/CurlLibrary.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Trace.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <link.h>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ck {
namespace {

using namespace std::chrono_literals;
using test::LogRecorder;

/// Runs a server on 127.0.0.1 at a free port in a thread of its own.
class ServerThread {
public:
    // Binding happens on the calling thread, so the port is known before the constructor returns.
    // It then waits up to about five seconds for the server to run, so that a test's first request
    // finds it listening and a quick stop() does not come before the start.
    explicit ServerThread(httplib::Server& server) : m_server(server) {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // Thrown before the thread exists: the destructor does not run for a half-built object, so
        // a started thread would be left unjoined.
        if (m_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(1ms);
    }
    ~ServerThread() {
        // stop() has to come first: listen_after_bind returns only once the server is stopped, and
        // join would wait for it without end.
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    // Only borrowed, so the server must outlive this object. Whoever owns both declares the server
    // first.
    httplib::Server& m_server;
    int m_port = 0;
    std::thread m_thread;
};

/// One request's outcome as seen from the main thread.
struct Outcome {
    // Stays false when the wait ran out; the other fields then hold their defaults and mean
    // nothing, so tests check this one first.
    bool done = false;
    HttpResponse response;
    // The thread the completion ran on, to be compared with the one that called sendAndWait.
    std::thread::id thread;
};

/// Sends and runs the main-thread queue here until the completion ran (or 15 s pass).
Outcome sendAndWait(const HttpRequest& request, HttpClient& client = HttpClient::instance()) {
    Outcome outcome;
    // The completion runs inside runPending below, on this same thread, so it can fill the local
    // outcome without a lock.
    client.send(request, [&outcome](const HttpResponse& r) {
        outcome.done = true;
        outcome.response = r;
        outcome.thread = std::this_thread::get_id();
    });
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!outcome.done && std::chrono::steady_clock::now() < deadline) {
        // The short wait of 0.05 s lets the loop look at the deadline again even when a job hangs.
        // Waiting alone would not be enough: a finished job has only posted its completion, and
        // runPending is what calls it.
        MainThreadQueue::instance().waitForBackgroundJobs(0.05);
        MainThreadQueue::instance().runPending();
    }
    return outcome;
}

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        // Handlers run on the server's threads, so what they store is guarded by `mutex`, and the
        // tests take the same lock to read it.
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            receivedBody = req.body;
            receivedHeaders.clear();
            for (const auto& [name, value] : req.headers)
                receivedHeaders.emplace_back(name, value);
            res.set_content("got " + std::to_string(req.body.size()) + " bytes", "text/plain");
        });
        server.Get("/teapot", [](const httplib::Request&, httplib::Response& res) {
            res.status = 418;
            res.set_content("short and stout", "text/plain");
        });
        server.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
            // The size comes from the query, so one handler can answer both just at and just over
            // the client's limit.
            size_t n = std::stoul(req.get_param_value("n"));
            res.set_content(std::string(n, 'z'), "application/octet-stream");
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            // Points at /teapot, so a client that followed it would come back with status 418 and
            // that body instead of the 302.
            res.set_redirect("/teapot");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // The lock is given up while waiting, so the destructor can set `release`. Without
            // that signal the reply goes out after 5 s.
            released.wait_for(lock, 5s, [this] { return release; });
            res.set_content("late", "text/plain");
        });
        // One request a connection, so that stopping the server never waits for a kept-alive
        // connection to time out.
        server.set_keep_alive_max_count(1);
        // The trace belongs to the whole process: events of an earlier test are cleared before the
        // first request here can add its own.
        Trace::instance().setCollecting(true);
        Trace::instance().clearEvents();
        running.emplace(server); // only now: handlers must be in place before it listens
    }
    ~HttpClientTest() override {
        {
            std::lock_guard lock(mutex);
            // Frees a /slow handler that is still waiting. The members go after this body, and
            // joining the server's thread would otherwise be held up for the rest of the handler's
            // 5 s.
            release = true;
        }
        released.notify_all();
        Trace::instance().setCollecting(false);
        Trace::instance().clearEvents();
    }

    std::string url(const std::string& pathAndQuery) const {
        return "http://127.0.0.1:" + std::to_string(running->port()) + pathAndQuery;
    }

    std::vector<nlohmann::json> events(const std::string& ev) {
        std::vector<nlohmann::json> out;
        for (auto& e : Trace::instance().events())
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }

    // The order of these members matters. They are destroyed from the last to the first, so
    // `running` stops and joins its thread while the server, the mutex and the condition variable
    // its handlers use still exist.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::string receivedBody;
    std::vector<std::pair<std::string, std::string>> receivedHeaders;
    httplib::Server server;
    // Optional because the server may start to listen only at the end of the constructor, once the
    // handlers are registered.
    std::optional<ServerThread> running;
};

// A body that any text handling on the way would damage: each byte value once, then NULs, UTF-8, a
// line break and bytes that are not valid UTF-8. It comes to 256 + 18 + 13 = 287 bytes.
std::string binaryBody() {
    std::string body;
    for (int i = 0; i < 256; ++i)
        body += char(i);
    // The length is given because a string built from the bare literal would end at its first NUL
    // and here be empty.
    body += std::string("\0\0 caf\xC3\xA9 \xF0\x9F\xA7\x81 \r\n\xff\xfe", 18);
    // Looks like form data already encoded: escaping it again would change the '%', and decoding
    // it would change "%20" and '+'.
    body += "a=b&c=d%20e+f";
    return body;
}

/// Header names the server saw, less the ones cpp-httplib adds itself.
std::set<std::string> headerNames(const std::vector<std::pair<std::string, std::string>>& headers) {
    std::set<std::string> names;
    for (const auto& [name, value] : headers) {
        std::string lower;
        // Header names do not depend on case, so they are compared in lower case. The cast is
        // needed because tolower is undefined for negative char values.
        for (char c : name)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "remote_addr" || lower == "remote_port" || lower == "local_addr" ||
            lower == "local_port")
            continue;
        names.insert(lower);
    }
    return names;
}

std::string headerValue(const std::vector<std::pair<std::string, std::string>>& headers,
                        const std::string& wanted) {
    // The first match wins, whatever its case. A missing header gives the same empty string as an
    // empty one.
    for (const auto& [name, value] : headers)
        if (strcasecmp(name.c_str(), wanted.c_str()) == 0) return value;
    return "";
}

TEST_F(HttpClientTest, PostBodyArrivesByteForByteWithOnlyCurlsDefaultHeaders) {
    HttpRequest request;
    request.method = "POST";
    request.url = url("/echo");
    request.body = binaryBody();
    Outcome outcome = sendAndWait(request);
    ASSERT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.response.succeeded) << outcome.response.error;
    EXPECT_EQ(outcome.response.status, 200);

    std::lock_guard lock(mutex);
    EXPECT_EQ(receivedBody.size(), request.body.size());
    // Compared as a bool so that a failure prints the message and not 287 raw bytes.
    EXPECT_TRUE(receivedBody == request.body) << "the body was changed on the way";
    // The set has to match exactly, so an added header such as User-Agent, which libcurl leaves
    // out unless told, would fail here.
    EXPECT_EQ(headerNames(receivedHeaders),
              (std::set<std::string>{"host", "accept", "content-length", "content-type"}));
    // libcurl's own default for a POST; the request set no type.
    EXPECT_EQ(headerValue(receivedHeaders, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(headerValue(receivedHeaders, "Content-Length"), std::to_string(request.body.size()));
}

TEST_F(HttpClientTest, TheRequestsOwnHeadersAreSent) {
    HttpRequest request;
    request.method = "POST";
    request.url = url("/echo");
    request.body = "{}";
    request.headers = {{"Content-Type", "application/json"}, {"X-Ck-Test", "yes"}};
    Outcome outcome = sendAndWait(request);
    ASSERT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.response.succeeded) << outcome.response.error;
    std::lock_guard lock(mutex);
    EXPECT_EQ(
        headerNames(receivedHeaders),
        (std::set<std::string>{"host", "accept", "content-length", "content-type", "x-ck-test"}));
    // The request's own type takes the place of the form type that the previous test sees.
    EXPECT_EQ(headerValue(receivedHeaders, "Content-Type"), "application/json");
    EXPECT_EQ(headerValue(receivedHeaders, "X-Ck-Test"), "yes");
    EXPECT_EQ(receivedBody, "{}");
}

TEST_F(HttpClientTest, EmptyPostSendsAnEmptyBody) {
    HttpRequest request;
    request.method = "POST";
    request.url = url("/echo");
    Outcome outcome = sendAndWait(request);
    ASSERT_TRUE(outcome.done);
    // /echo is registered for POST only, so the 200 also shows that an empty body did not turn the
    // request into a GET.
    EXPECT_EQ(outcome.response.status, 200);
    EXPECT_EQ(outcome.response.body, "got 0 bytes");
}

TEST_F(HttpClientTest, StatusAndBodyArriveOnTheThreadThatRunsThePendingWork) {
    HttpRequest request;
    request.url = url("/teapot");
    bool called = false;
    HttpResponse response;
    std::thread::id thread;
    // Sent by hand because sendAndWait would run the queue at once, and this test looks at the
    // state before that.
    HttpClient::instance().send(request, [&](const HttpResponse& r) {
        called = true;
        response = r;
        thread = std::this_thread::get_id();
    });
    // send counts the job before it returns, so a wait for background jobs right after it cannot
    // miss the request.
    EXPECT_EQ(MainThreadQueue::instance().backgroundJobs(), 1);
    ASSERT_TRUE(MainThreadQueue::instance().waitForBackgroundJobs(15));
    // The job ended only after its completion was posted; it has not run yet.
    EXPECT_FALSE(called);
    EXPECT_FALSE(MainThreadQueue::instance().empty());
    // The event belongs to the delivery on the main thread, not to the end of the transfer, so it
    // must still be absent here.
    EXPECT_TRUE(events("http_done").empty());
    MainThreadQueue::instance().runPending();
    ASSERT_TRUE(called);
    EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_TRUE(response.succeeded);
    EXPECT_EQ(response.status, 418) << "an HTTP error status is still a reply";
    EXPECT_EQ(response.body, "short and stout");

    auto sent = events("http");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "GET");
    EXPECT_EQ(sent[0]["url"], request.url);
    EXPECT_EQ(sent[0]["body"], "");
    auto done = events("http_done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["status"], 418);
    // "short and stout" is 15 bytes long.
    EXPECT_EQ(done[0]["bytes"], 15);
}

TEST_F(HttpClientTest, SentEventCarriesTheBody) {
    HttpRequest request;
    request.method = "POST";
    request.url = url("/echo");
    request.body = "package=com.example&version=1";
    ASSERT_TRUE(sendAndWait(request).done);
    auto sent = events("http");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    // The event holds the body as it was sent, not just its size.
    EXPECT_EQ(sent[0]["body"], request.body);
}

TEST_F(HttpClientTest, ResponseBodyOfOneMebibyteIsTheLimit) {
    HttpRequest request;
    // 1 MiB is 1,048,576 bytes and the limit is inclusive: this body passes whole, and the request
    // with one byte more fails.
    request.url = url("/bytes?n=1048576");
    Outcome atLimit = sendAndWait(request);
    ASSERT_TRUE(atLimit.done);
    EXPECT_TRUE(atLimit.response.succeeded) << atLimit.response.error;
    EXPECT_EQ(atLimit.response.body.size(), 1048576u);

    // Starts after the good request, so the single error line counted below can only come from the
    // one over the limit.
    LogRecorder log;
    request.url = url("/bytes?n=1048577");
    Outcome over = sendAndWait(request);
    ASSERT_TRUE(over.done);
    EXPECT_FALSE(over.response.succeeded);
    // The server did answer 200, but a failed transfer reports neither that status nor the part of
    // the body that came in.
    EXPECT_EQ(over.response.status, 0);
    EXPECT_TRUE(over.response.body.empty());
    EXPECT_NE(over.response.error.find("1 MiB"), std::string::npos) << over.response.error;
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP", request.url), 1);
}

TEST_F(HttpClientTest, RedirectsAreNotFollowed) {
    HttpRequest request;
    request.url = url("/redirect");
    Outcome outcome = sendAndWait(request);
    ASSERT_TRUE(outcome.done);
    // As with the 418, a reply with any status counts as success; it is for the caller to look at
    // the status.
    EXPECT_TRUE(outcome.response.succeeded);
    EXPECT_EQ(outcome.response.status, 302);
    EXPECT_NE(outcome.response.body, "short and stout");
}

TEST_F(HttpClientTest, ManyRequestsAtOnceAllComplete) {
    constexpr int kCount = 12;
    // A plain int is enough, since the completions run one after another in runPending on this
    // thread.
    int completed = 0;
    for (int i = 0; i < kCount; ++i) {
        HttpRequest request;
        request.url = url("/teapot");
        HttpClient::instance().send(request, [&](const HttpResponse& r) {
            EXPECT_EQ(r.status, 418);
            ++completed;
        });
    }
    auto deadline = std::chrono::steady_clock::now() + 15s;
    // The count decides when to stop, because one round of waiting and running may deliver only
    // some of the twelve replies.
    while (completed < kCount && std::chrono::steady_clock::now() < deadline) {
        MainThreadQueue::instance().waitForBackgroundJobs(0.05);
        MainThreadQueue::instance().runPending();
    }
    EXPECT_EQ(completed, kCount);
    // With each completion run, no job may still be counted, or a later wait for background jobs
    // would hang on it.
    EXPECT_EQ(MainThreadQueue::instance().backgroundJobs(), 0);
}

TEST_F(HttpClientTest, TimeoutIsReportedAsAFailure) {
    LogRecorder log;
    HttpRequest request;
    request.url = url("/slow");
    // Far below the 5 s that /slow holds its reply, so the client has to give up on its own.
    request.totalTimeoutSeconds = 0.3;
    auto start = std::chrono::steady_clock::now();
    Outcome outcome = sendAndWait(request);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.response.succeeded);
    EXPECT_EQ(outcome.response.status, 0);
    EXPECT_FALSE(outcome.response.error.empty());
    // The bound lies between the two times: a client without the timeout would get "late" after
    // about 5 s and fail here.
    EXPECT_LT(took, 4s) << "the total timeout was not applied";
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP", request.url), 1);
    auto done = events("http_done");
    // A failed request is closed by an http_done event as well, with status 0 in place of a reply.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["status"], 0);
}

/// Whether a library of this name is loaded in the test's process.
bool loaded(const std::string& name) {
    // dl_iterate_phdr takes a C function, so its lambda may not capture anything. The name goes in
    // and the result comes out through the void pointer to this struct.
    struct Search {
        std::string name;
        bool found = false;
    } search{name};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            // Loaded libraries are listed by path, so the name is compared with the end:
            // "/usr/lib/libcurl.so.4" matches "libcurl.so.4". The length check keeps the
            // subtraction from wrapping on shorter paths.
            if (path.size() >= s->name.size() &&
                path.compare(path.size() - s->name.size(), s->name.size(), s->name) == 0)
                s->found = true;
            // Zero asks for the next library; any other value would end the walk.
            return 0;
        },
        &search);
    return search.found;
}

TEST_F(HttpClientTest, AClientOfItsOwnLoadsLibcurlForItsFirstRequest) {
    // Separate from HttpClient::instance(), so the request goes through a worker that this client
    // has yet to start.
    std::unique_ptr<HttpClient> client = makeCurlHttpClient();
    HttpRequest request;
    request.url = url("/teapot");
    Outcome outcome = sendAndWait(request, *client);
    ASSERT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.response.succeeded) << outcome.response.error;
    EXPECT_EQ(outcome.response.status, 418);
    EXPECT_EQ(outcome.response.body, "short and stout");
    EXPECT_TRUE(loaded(kCurlLibraryFile));
}

// The game stops the worker at every shutdown; a later game in the same process sends again.
TEST_F(HttpClientTest, AStoppedClientStartsItsWorkerAgainForTheNextRequest) {
    std::unique_ptr<HttpClient> client = makeCurlHttpClient();
    client->stop(); // no worker yet: nothing to do
    HttpRequest request;
    request.url = url("/teapot");
    // The first round starts the worker; the second and third each begin on a client that was just
    // stopped.
    for (int round = 0; round < 3; ++round) {
        Outcome outcome = sendAndWait(request, *client);
        ASSERT_TRUE(outcome.done) << round;
        EXPECT_TRUE(outcome.response.succeeded) << round << ": " << outcome.response.error;
        EXPECT_EQ(outcome.response.status, 418) << round;
        client->stop();
        // A job still counted after stop would make the next wait for background jobs run into its
        // timeout.
        EXPECT_EQ(MainThreadQueue::instance().backgroundJobs(), 0) << round;
    }
}

TEST(CurlLibrary, LoadingSaysWhatIsMissing) {
    struct Case {
        std::string file;
        bool ok;
        // Text the error must contain. The empty one is found in any string, so the row that
        // succeeds asks nothing of the message.
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {kCurlLibraryFile, true, ""},
        {"libcurl-not-installed.so.4", false, "libcurl-not-installed.so.4"},
        // A library that is not curl's.
        {"libz.so.1", false, "has no curl_global_init"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<CurlLibrary> curl = loadCurlLibrary(c.file, error);
        EXPECT_EQ(curl.has_value(), c.ok) << c.file << ": " << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.file << ": " << error;
        if (curl) {
            // Stands for the looked-up functions: a library that counts as loaded must have this
            // pointer filled.
            EXPECT_NE(curl->multi_wakeup, nullptr);
        }
    }
}

TEST(HttpClientFailure, WithoutLibcurlEveryRequestFailsAndOneLineSaysWhy) {
    Trace::instance().setCollecting(true);
    Trace::instance().clearEvents();
    LogRecorder log;
    // The missing library is no error yet when the client is made; it shows with the first
    // request.
    std::unique_ptr<HttpClient> client = makeCurlHttpClient("libcurl-not-installed.so.4");
    HttpRequest request;
    request.url = "http://127.0.0.1:9/"; // never reached
    // The first request waits for the library, the second finds it missing at once.
    for (int i = 0; i < 2; ++i) {
        Outcome outcome = sendAndWait(request, *client);
        ASSERT_TRUE(outcome.done);
        // Even a request that fails without any transfer reports through the main-thread queue, as
        // a successful one does.
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
        EXPECT_FALSE(outcome.response.succeeded);
        EXPECT_EQ(outcome.response.status, 0);
        EXPECT_NE(outcome.response.error.find("libcurl-not-installed.so.4"), std::string::npos)
            << outcome.response.error;
    }
    // The missing library is reported once for the client, while each of the two requests still
    // gets a failure line of its own.
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP", "cannot load libcurl-not-installed.so.4"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP", request.url + "] GET failed"), 2);
    int done = 0;
    for (const auto& e : Trace::instance().events())
        if (e["ev"] == "http_done") {
            ++done;
            EXPECT_EQ(e["ok"], false);
        }
    EXPECT_EQ(done, 2);
    // There is no fixture here to do it, so the process-wide trace is switched off and emptied by
    // hand for the tests that follow.
    Trace::instance().setCollecting(false);
    Trace::instance().clearEvents();
}

TEST(HttpClientFailure, RefusedConnectionIsReportedAsAFailure) {
    // A port that is bound but not listening refuses connections, and nobody else can take it.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address asks for port 0, which lets the system pick a free one; getsockname then
    // reads back which it was.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    LogRecorder log;
    HttpRequest request;
    request.method = "POST";
    request.body = "x=1";
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    // Less than the 15 s sendAndWait allows, so even a connection that hangs would end as a
    // reported failure.
    request.totalTimeoutSeconds = 10;
    Outcome outcome = sendAndWait(request);
    ::close(fd);
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_FALSE(outcome.response.succeeded);
    EXPECT_EQ(outcome.response.status, 0);
    EXPECT_FALSE(outcome.response.error.empty());
    EXPECT_EQ(outcome.response.error.find(" ms"), std::string::npos)
        << "timings are left out so traces repeat: " << outcome.response.error;
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP", request.url), 1);
}

TEST(HttpClientFailure, UnsupportedSchemeIsAFailure) {
    HttpRequest request;
    request.url = "file:///etc/passwd";
    Outcome outcome = sendAndWait(request);
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.response.succeeded);
    // libcurl can read file URLs, so the client has to refuse the scheme; an empty body shows that
    // nothing of the local file was handed out.
    EXPECT_TRUE(outcome.response.body.empty());
}

// --- TLS: verification is on; a CA file makes a self-signed server trusted ---

/// A self-signed certificate made with the openssl tool (skips the test when it is missing).
bool makeCertificate(const test::TempDir& dir, const std::string& name, const std::string& san) {
    // `-nodes` leaves the key without a passphrase, so the server can load it unattended. The host
    // check goes by the subjectAltName passed in `san`, not by the CN.
    std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
                      " -days 2 -subj /CN=ck-test -addext subjectAltName=" +
                      san + " -keyout " + dir.file(name + ".key") + " -out " +
                      dir.file(name + ".pem") + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

class HttpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done in SetUp because the skip and the fatal assertions have to keep the test body from
        // running, which they cannot do from a constructor.
        if (std::system("command -v openssl >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the openssl tool is not installed";
        ASSERT_TRUE(makeCertificate(dir, "good", "IP:127.0.0.1"));
        ASSERT_TRUE(makeCertificate(dir, "wronghost", "DNS:wrong.invalid"));
    }
    test::TempDir dir;
};

/// `request` (its trust already set) sent to a loopback HTTPS server that shows `certName`;
/// not done when that server cannot start.
Outcome httpsGet(const test::TempDir& dir, const std::string& certName, HttpRequest request) {
    httplib::SSLServer server(dir.file(certName + ".pem").c_str(),
                              dir.file(certName + ".key").c_str());
    // The default outcome has `done` false, so the caller's ASSERT_TRUE(outcome.done) reports the
    // server that could not start.
    if (!server.is_valid()) return {};
    server.set_keep_alive_max_count(1);
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    // Declared after the server and its handler: it listens from here on, and on return it is
    // stopped and joined before the server is destroyed.
    ServerThread running(server);
    request.url = "https://127.0.0.1:" + std::to_string(running.port()) + "/";
    request.totalTimeoutSeconds = 10;
    return sendAndWait(request);
}

Outcome httpsGet(const test::TempDir& dir, const std::string& certName, bool trustIt) {
    HttpRequest request;
    // A self-signed certificate is its own issuer, so naming it as the CA file is enough to trust
    // it. Without it the client's default trust applies, which does not know this certificate.
    if (trustIt) request.caFile = dir.file(certName + ".pem");
    return httpsGet(dir, certName, request);
}

TEST_F(HttpsTest, TrustedCertificateWorks) {
    Outcome outcome = httpsGet(dir, "good", true);
    ASSERT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.response.succeeded) << outcome.response.error;
    EXPECT_EQ(outcome.response.body, "secure");
}

TEST_F(HttpsTest, UntrustedCertificateIsRejected) {
    LogRecorder log;
    Outcome outcome = httpsGet(dir, "good", false);
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.response.succeeded);
    // The refusal gives one error line, so the log shows why no reply came.
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP"), 1);
}

/// The whole file, as an Android build reads a bundle out of its assets.
std::string fileBytes(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(HttpsTest, ACaBundleGivenAsBytesIsTrusted) {
    struct Case {
        const char* cert;
        const char* trusted;
        // The server shows "good" both times. The second row trusts only "wronghost", which did
        // not sign it, so having some bundle is not enough to be accepted.
        bool ok;
    } cases[] = {{"good", "good", true}, {"good", "wronghost", false}};
    for (const Case& c : cases) {
        HttpRequest request;
        request.caBundle = fileBytes(dir.file(std::string(c.trusted) + ".pem"));
        Outcome outcome = httpsGet(dir, c.cert, request);
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.response.succeeded, c.ok) << c.trusted << ": " << outcome.response.error;
    }
}

TEST_F(HttpsTest, TheDefaultCaBundleComesFromTheAssetsAndServesEveryRequest) {
    LogRecorder log;
    EXPECT_FALSE(HttpClient::loadDefaultCaBundle(dir.file("no-such-bundle.pem")));
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP", "CA bundle missing"), 1);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the bundle is loaded.
    std::ofstream(dir.file("not-pem.pem")) << "no certificate here";
    EXPECT_FALSE(HttpClient::loadDefaultCaBundle(dir.file("not-pem.pem")));
    EXPECT_EQ(log.count(LogLevel::Error, "HTTP", "holds no PEM certificate"), 1);
    // Neither failed load may change the default, so a request without its own trust is still
    // refused.
    EXPECT_FALSE(httpsGet(dir, "good", false).response.succeeded) << "still the system's store";

    ASSERT_TRUE(HttpClient::loadDefaultCaBundle(dir.file("good.pem")));
    Outcome outcome = httpsGet(dir, "good", false);
    // Cleared before the assertions: a fatal failure leaves the test at once, and the bundle would
    // stay in force for later tests in this process.
    HttpClient::setDefaultCaBundle({});
    ASSERT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.response.succeeded) << outcome.response.error;
    EXPECT_EQ(outcome.response.body, "secure");
    EXPECT_FALSE(httpsGet(dir, "good", false).response.succeeded) << "cleared again";
}

TEST_F(HttpsTest, CertificateForAnotherHostIsRejected) {
    // The certificate is trusted here on purpose, so the host name is the only thing left to
    // refuse it for.
    Outcome outcome = httpsGet(dir, "wronghost", true);
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.response.succeeded);
}

// --- swapping the client ---

class ScriptedClient : public HttpClient {
public:
    // Completes before send returns, without a queue or a thread, unlike the curl client. It keeps
    // each URL so that a test can see what was asked for.
    void send(const HttpRequest& request, Completion completion) override {
        urls.push_back(request.url);
        HttpResponse r;
        r.succeeded = true;
        r.status = 204;
        completion(r);
    }
    std::vector<std::string> urls;
};

TEST(HttpClientInstance, SetInstanceSwapsAndNullRestoresTheCurlClient) {
    HttpClient& curl = HttpClient::instance();
    auto scripted = std::make_unique<ScriptedClient>();
    // Ownership moves to HttpClient in the next statement; this pointer is for looking only and is
    // not used once the instance is replaced.
    ScriptedClient* raw = scripted.get();
    HttpClient::setInstance(std::move(scripted));
    EXPECT_EQ(&HttpClient::instance(), raw);
    long status = 0;
    HttpRequest request;
    request.url = "https://x.invalid/";
    HttpClient::instance().send(request, [&](const HttpResponse& r) { status = r.status; });
    // No queue has to run first, because the scripted client called the completion inside send.
    EXPECT_EQ(status, 204);
    EXPECT_EQ(raw->urls, std::vector<std::string>{"https://x.invalid/"});
    HttpClient::setInstance(nullptr);
    // The same object as at the start, not a new one, so references taken before the swap still
    // name the current client.
    EXPECT_EQ(&HttpClient::instance(), &curl);
}

} // namespace
} // namespace ck
