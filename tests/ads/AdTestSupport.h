#pragma once
// Shared pieces of the ad layer's tests: a loopback configuration service, a temporary
// folder, and the steps that let a configuration request complete.
#include "ads/AdNetwork.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "support/TempDir.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace adtest {

/// A fresh folder under the temp dir, removed with the object.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("ck-ads") {}
};

/// The ad configuration service on 127.0.0.1: answers every POST of the configuration path
/// with the status and body set by the test, and keeps what it received.
class ConfigServer {
public:
    struct Received {
        std::string method, path, body;
        std::multimap<std::string, std::string> headers;
    };

    explicit ConfigServer(
        std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server)) {
        m_server->Post("/advertisement/ads/list",
                       [this](const httplib::Request& req, httplib::Response& res) {
                           std::lock_guard lock(m_mutex);
                           Received r{req.method, req.path, req.body, {}};
                           for (const auto& [k, v] : req.headers)
                               r.headers.emplace(k, v);
                           m_received.push_back(std::move(r));
                           res.status = m_status;
                           res.body = m_body;
                       });
        // One request a connection: a kept-alive connection would hold the server's stop.
        m_server->set_keep_alive_max_count(1);
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop before the loop runs would be lost.
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ConfigServer() {
        m_server->stop();
        m_thread.join();
    }

    void answer(int status, std::string body) {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    std::vector<Received> received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    int port() const { return m_port; }
    std::string url(const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + "/advertisement/ads/list";
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    int m_status = 500;
    std::string m_body;
    std::vector<Received> m_received;
};

/// Waits for the HTTP client's work and runs what it posted to the main thread.
inline void settle() {
    ck::MainThreadQueue& q = ck::MainThreadQueue::instance();
    q.waitForBackgroundJobs(20);
    q.runPending();
}

/// Collects log lines ("TAG: text") while alive.
class LogLines {
public:
    LogLines() {
        ck::setLogSink([this](ck::LogLevel, const std::string& tag, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(tag + ": " + text);
        });
    }
    ~LogLines() { ck::setLogSink({}); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool contains(const std::string& part) const {
        for (const auto& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    /// The ad layer's lines whose text starts with one of `prefixes`.
    std::vector<std::string> adLines(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        for (const auto& l : lines())
            for (const auto& p : prefixes)
                if (l.rfind("ADS: " + p, 0) == 0) out.push_back(l.substr(5));
        return out;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

/// A reply of the service with the given "ads" members.
inline std::string reply(const nlohmann::json& ads) {
    return nlohmann::json{{"status", 1}, {"message", "ok"}, {"ads", ads}}.dump();
}

/// A sequence member: [{"ad_name": n, "ad_id": "i"}, ...].
inline nlohmann::json entries(const std::vector<std::string>& names) {
    nlohmann::json a = nlohmann::json::array();
    for (size_t i = 0; i < names.size(); ++i)
        a.push_back({{"ad_name", names[i]}, {"ad_id", std::to_string(i + 1)}});
    return a;
}

using Names = std::vector<std::string>;

} // namespace adtest
