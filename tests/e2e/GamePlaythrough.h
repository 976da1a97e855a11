#pragma once
// Pieces of the whole-game tests: a loopback ad-configuration service, a temporary folder,
// reading a trace, and the expectations every full play-through must meet.
#include "support/TempDir.h"
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

/// A fresh folder under the temp dir, removed with the object.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("ck-e2e") {}
};

/// The ad configuration service on 127.0.0.1, answering every request with a good reply, so a
/// play-through needs no outside network and logs no failed request.
class AdConfigService {
public:
    AdConfigService() {
        m_server.Post("/advertisement/ads/list", [this](const httplib::Request&,
                                                        httplib::Response& res) {
            ++m_requests;
            nlohmann::json seq = nlohmann::json::array();
            int id = 1;
            for (const char* name : {"ADMOB", "UNITY", "APPLOVIN"})
                seq.push_back({{"ad_name", name}, {"ad_id", std::to_string(id++)}});
            res.status = 200;
            res.set_content(
                nlohmann::json{
                    {"status", 1},
                    {"message", "ok"},
                    {"ads",
                     {{"adTimer", "30"}, {"intertialAdSequence", seq}, {"bannerAdSequence", seq}}}}
                    .dump(),
                "application/json");
        });
        // One request a connection: a client that keeps its connection must not hold up stop().
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("cannot bind a loopback port");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~AdConfigService() {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/advertisement/ads/list";
    }
    int requests() const { return m_requests.load(); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_requests{0};
};

inline std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

inline std::vector<nlohmann::json> only(const std::vector<nlohmann::json>& trace,
                                        const std::string& ev) {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace)
        if (e.value("ev", "") == ev) out.push_back(e);
    return out;
}

inline std::vector<std::string> sceneOrder(const std::vector<nlohmann::json>& trace) {
    std::vector<std::string> out;
    for (const auto& e : only(trace, "scene"))
        out.push_back(e.value("name", ""));
    return out;
}

/// The scenes of `games` whole games, from launch to the main screen after the last.
inline std::vector<std::string> expectedScenes(int games) {
    std::vector<std::string> out = {"SplashScreen", "Main_Screen"};
    for (int g = 0; g < games; ++g)
        for (const char* s : {"level_1", "level_2", "level_3", "level_4", "level_5",
                              "Game_Over_Scean", "Main_Screen"})
            out.push_back(s);
    return out;
}

/// "tag: text" of every error line in the trace.
inline std::vector<std::string> errorLines(const std::vector<nlohmann::json>& trace) {
    std::vector<std::string> out;
    for (const auto& e : only(trace, "log"))
        if (e.value("level", "") == "error")
            out.push_back(e.value("tag", "") + ": " + e.value("text", ""));
    return out;
}

/// A moment an interstitial is due: 0.7 s after `cause`, which happened at `at` in `scene`.
struct DueRequest {
    double at = 0;
    std::string scene;
    std::string cause;
};

/// Where the game asks for interstitials: Level 1 entered, each level's last step (its cheer)
/// and Level 5's final view (its cheer, with the children's cheering).
inline std::vector<DueRequest> interstitialCauses(const std::vector<nlohmann::json>& trace) {
    std::vector<DueRequest> out;
    std::string scene;
    for (const auto& e : trace) {
        std::string ev = e.value("ev", "");
        double t = e.value("t", 0.0);
        if (ev == "scene") {
            scene = e.value("name", "");
            if (scene == "level_1") out.push_back({t, scene, "entered"});
        } else if (ev == "sound" && e.value("file", "") == "cheer.mp3") {
            out.push_back({t, scene, "cheer"});
        }
    }
    return out;
}

inline std::vector<double> interstitialRequests(const std::vector<nlohmann::json>& trace) {
    std::vector<double> out;
    for (const auto& e : only(trace, "ad"))
        if (e.value("call", "") == "showFullAd") out.push_back(e.value("t", 0.0));
    return out;
}

/// Times of a sound effect.
inline std::vector<double> soundTimes(const std::vector<nlohmann::json>& trace,
                                      const std::string& file) {
    std::vector<double> out;
    for (const auto& e : only(trace, "sound"))
        if (e.value("file", "") == file) out.push_back(e.value("t", 0.0));
    return out;
}

} // namespace e2e
