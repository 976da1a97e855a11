// ad-config-server: answers the game's ad configuration request from a JSON file, on this
// machine only, so the ad flow can be tried and tested without the real service.
//
//   ad-config-server --config FILE [--port N] [--status CODE] [--no-check]
//
// Binds 127.0.0.1 (never another address: plain HTTP is for development) on port N (0, the
// default, takes any free port) and prints the URL to give the game's --ad-config-url. Every
// POST /advertisement/ads/list is answered with the file's bytes, read afresh each time, and
// status CODE (default 200). Ctrl-C or SIGTERM stops it.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr const char* kPath = "/advertisement/ads/list";

struct Config {
    std::string file;
    int port = 0;
    int status = 200;
    bool check = true;
};

int usage(const char* why) {
    if (why) std::fprintf(stderr, "ad-config-server: %s\n", why);
    std::fprintf(stderr,
                 "usage: ad-config-server --config FILE [--port N] [--status CODE] [--no-check]\n"
                 "  --config FILE   the reply body (a JSON file; read again for every request)\n"
                 "  --port N        port on 127.0.0.1 (0: any free port, printed at start)\n"
                 "  --status CODE   HTTP status of every reply (default 200)\n"
                 "  --no-check      serve the file even when it is not valid JSON\n");
    return 2;
}

bool parseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    out = int(v);
    return true;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

/// Request bodies are printed for whoever runs the server: short and without control bytes.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200))
        out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    if (s.size() > 200) out += "...";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    Config config;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "ad-config-server: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--config") {
            const char* v = value("--config");
            if (!v) return usage(nullptr);
            config.file = v;
        } else if (a == "--port") {
            const char* v = value("--port");
            if (!v || !parseInt(v, 0, 65535, config.port)) return usage("--port takes 0 to 65535");
        } else if (a == "--status") {
            const char* v = value("--status");
            if (!v || !parseInt(v, 100, 599, config.status))
                return usage("--status takes 100 to 599");
        } else if (a == "--no-check") {
            config.check = false;
        } else if (a == "--help" || a == "-h") {
            usage(nullptr);
            return 0;
        } else {
            return usage(("unknown argument '" + a + "'").c_str());
        }
    }
    if (config.file.empty()) return usage("--config FILE is required");

    std::string body;
    if (!readFile(config.file, body)) {
        std::fprintf(stderr, "ad-config-server: cannot read '%s'\n", config.file.c_str());
        return 2;
    }
    if (config.check && !nlohmann::json::accept(body)) {
        std::fprintf(stderr,
                     "ad-config-server: '%s' is not valid JSON (--no-check serves it anyway)\n",
                     config.file.c_str());
        return 2;
    }

    // Signals go to one thread that stops the server; the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    server.set_payload_max_length(64 * 1024);
    server.Post(kPath, [&config](const httplib::Request& req, httplib::Response& res) {
        std::fprintf(stderr, "ad-config-server: POST %s body=\"%s\"\n", kPath,
                     printable(req.body).c_str());
        std::string reply;
        if (!readFile(config.file, reply)) {
            std::fprintf(stderr, "ad-config-server: cannot read '%s': answering 500\n",
                         config.file.c_str());
            res.status = 500;
            return;
        }
        res.status = config.status;
        res.set_content(reply, "application/json");
    });
    server.Get(kPath, [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "POST");
    });

    int port = config.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            std::fprintf(stderr, "ad-config-server: cannot bind 127.0.0.1\n");
            return 1;
        }
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "ad-config-server: cannot bind 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("ad-config-server: listening on http://127.0.0.1:%d%s\n", port, kPath);
    std::fflush(stdout);

    std::thread stopper([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    bool ok = server.listen_after_bind();
    // Ended by a signal: the stopper has returned. Ended otherwise: wake it so it can return.
    if (stopper.joinable()) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return ok ? 0 : 1;
}
