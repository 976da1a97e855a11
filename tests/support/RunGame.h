#pragma once
// Runs the real game executable headless and reads back its trace.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace testsupport {

struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> trace;

    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (auto& e : trace)
            if (e.value("ev", "") == "scene") out.push_back(e.value("name", ""));
        return out;
    }
};

/// Runs build/cupcake-kitchen --headless with `args` (already quoted as needed) and a trace in
/// a fresh temporary folder; `program` names another executable of the build folder (the test
/// build's "tests/cupcake-kitchen-demo", which has the demo scene).
inline GameRun runGame(const std::string& args, const std::string& program = "cupcake-kitchen") {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   ("ck-run-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    fs::create_directories(dir);
    fs::path trace = dir / "trace.jsonl";
    std::string cmd = std::string("'") + CK_BINARY_DIR + "/" + program +
                      "' --headless --data-dir '" + (dir / "data").string() + "' --trace '" +
                      trace.string() + "' " + args + " >'" + (dir / "out.txt").string() + "' 2>&1";
    GameRun run;
    int status = std::system(cmd.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // A line cut short (a crash mid-write) is left out rather than read as an event.
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded()) run.trace.push_back(std::move(e));
    }
    fs::remove_all(dir);
    return run;
}

inline std::string replayPath(const std::string& name) {
    return std::string(CK_TEST_DIR) + "/replays/" + name;
}

} // namespace testsupport
