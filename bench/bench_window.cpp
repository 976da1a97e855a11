// The game in a real window on a private Xvfb server (no GPU: Mesa's llvmpipe is what OpenGL
// gets there), measured through each present path:
//  - Window/Idle/<scene>/<path>: CPU seconds the whole process used per wall second over 15 s
//    of a scene nobody touches, in three runs of the game (the median, and the lowest and
//    highest: on a shared machine one run can come out a third above another), and its peak
//    resident memory; in a 1136 × 640 window, and
//    (.../fullscreen_3840x2160) full screen on a 3840 × 2160 screen, where the frame stops at
//    1920 × 1080 and is stretched into the window;
//  - Window/Game/software: a whole autoplayed game (seed 7) in a 1136 × 640 window, its peak
//    resident memory and its pacing;
//  - Window/StartUp/<path>: from spawning the executable to its log line of the first frame
//    presented (warm: after one run to fill the file cache).
// Skipped when Xvfb is not installed. CK_BENCH_EXE=PATH measures another build of the game.
#include "support/ChildProcess.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kIdleSeconds = 15;
// Separate runs of the game an idle figure is the median of.
constexpr int kIdleRuns = 3;
// Start-up and the scene's entrance animations are not idle time.
constexpr double kSettleSeconds = 3;

// CK_BENCH_EXE measures another build of the game (an older one, for a comparison).
std::string exe() {
    const char* other = std::getenv("CK_BENCH_EXE");
    return other && *other ? other : std::string(CK_BINARY_DIR) + "/cupcake-kitchen";
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& outputFile) {
    testsupport::ChildSpec spec;
    spec.args = args;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    spec.env = std::move(env);
    spec.stdoutPath = outputFile;
    spec.stderrToStdout = true;
    spec.searchPath = true;
    return testsupport::spawnChild(spec);
}

/// A private X server for the run, stopped at the end.
class Xvfb {
public:
    Xvfb(int width, int height) {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        for (int n = 90; n < 130; ++n) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket)) continue;
            m_pid =
                spawn({"Xvfb", ":" + std::to_string(n), "-screen", "0", screen, "-nolisten", "tcp"},
                      {}, "/dev/null");
            if (m_pid <= 0) return;
            for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (std::filesystem::exists(socket)) m_display = ":" + std::to_string(n);
            return;
        }
    }
    ~Xvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The small screen the 1136 × 640 window opens on, and a 4K one for a full-screen window.
Xvfb& server() {
    static Xvfb x(1280, 720);
    return x;
}
Xvfb& bigServer() {
    static Xvfb x(3840, 2160);
    return x;
}

// utime + stime of a process in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double peakMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::vector<std::string> gameEnv(const std::string& present, const Xvfb& on = server()) {
    return {"DISPLAY=" + on.display(), "SDL_AUDIODRIVER=dummy", "CK_PRESENT=" + present};
}

std::string tempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

struct Pacing {
    double framesPerSecond = 0, presentsPerSecond = 0, late = 0;
};

// The window's last line about its frames: "N frames in T s (F a second), P presented (Q a
// second), L late".
Pacing pacingFromLog(const std::string& path) {
    std::ifstream in(path);
    Pacing p;
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(" frames in ");
        if (at == std::string::npos) continue;
        unsigned long long frames = 0, presents = 0, late = 0;
        double seconds = 0;
        if (std::sscanf(line.c_str() + at,
                        " frames in %lf s (%*f a second), %llu presented "
                        "(%*f a second), %llu late",
                        &seconds, &presents, &late) == 3 &&
            std::sscanf(line.c_str() + line.find("] ") + 2, "%llu", &frames) == 1 && seconds > 0)
            p = {double(frames) / seconds, double(presents) / seconds, double(late)};
    }
    return p;
}

void BM_Idle(benchmark::State& state, const char* scene, const char* present,
             bool fullscreen4k = false) {
    const Xvfb& on = fullscreen4k ? bigServer() : server();
    if (on.display().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    std::string log = tempFile("ck-bench-window.log");
    std::string data = tempFile("ck-bench-window-data");
    for (auto _ : state) {
        std::vector<double> cores;
        double wallTotal = 0, peak = 0;
        // Pacing over the runs: the slowest rate and the most late frames of any run.
        Pacing worst{1e9, 1e9, 0};
        for (int run = 0; run < kIdleRuns; ++run) {
            std::filesystem::remove_all(data);
            std::vector<std::string> args = {exe(),
                                             "--start-scene",
                                             scene,
                                             "--data-dir",
                                             data,
                                             "--quit-after",
                                             std::to_string(kSettleSeconds + kIdleSeconds + 5)};
            if (fullscreen4k) args.push_back("--fullscreen");
            pid_t pid = spawn(args, gameEnv(present, on), log);
            if (pid <= 0) {
                state.SkipWithError("cannot start the game");
                return;
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
            double cpu0 = cpuSeconds(pid);
            auto t0 = Clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
            double cpu = cpuSeconds(pid) - cpu0;
            double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            peak = std::max(peak, peakMB(pid));
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            wallTotal += wall;
            cores.push_back(cpu / wall);
            // The game's own count over its whole run: frames stepped and presented a second,
            // and frames that came more than 1.5 frames after the one before.
            Pacing p = pacingFromLog(log);
            worst.framesPerSecond = std::min(worst.framesPerSecond, p.framesPerSecond);
            worst.presentsPerSecond = std::min(worst.presentsPerSecond, p.presentsPerSecond);
            worst.late = std::max(worst.late, p.late);
        }
        std::sort(cores.begin(), cores.end());
        state.SetIterationTime(wallTotal);
        state.counters["cores"] = cores[cores.size() / 2];
        state.counters["cores_lowest"] = cores.front();
        state.counters["cores_highest"] = cores.back();
        state.counters["peak_MB"] = peak;
        state.counters["frames_per_s"] = worst.framesPerSecond;
        state.counters["presents_per_s"] = worst.presentsPerSecond;
        state.counters["late_frames"] = worst.late;
    }
    std::filesystem::remove_all(data);
}

// A whole game the autoplayer plays in the window, from start to its own exit.
void BM_Game(benchmark::State& state, const char* present) {
    if (server().display().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    std::string log = tempFile("ck-bench-window-game.log");
    std::string data = tempFile("ck-bench-window-game-data");
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        auto t0 = Clock::now();
        pid_t pid = spawn({exe(), "--autoplay", "--games", "1", "--seed", "7", "--data-dir", data,
                           "--ad-config-url", "http://127.0.0.1:9/advertisement/ads/list"},
                          gameEnv(present), log);
        if (pid <= 0) {
            state.SkipWithError("cannot start the game");
            return;
        }
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(wall);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game failed");
        state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
        state.counters["cores"] =
            (double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
             double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6) /
            wall;
        Pacing p = pacingFromLog(log);
        state.counters["frames_per_s"] = p.framesPerSecond;
        state.counters["late_frames"] = p.late;
    }
    std::filesystem::remove_all(data);
}

// Milliseconds from spawning to the first-present log line, or -1.
double startUpOnce(const char* present) {
    std::string log = tempFile("ck-bench-window-start.log");
    std::string data = tempFile("ck-bench-window-start-data");
    std::filesystem::remove_all(data);
    auto t0 = Clock::now();
    pid_t pid = spawn({exe(), "--data-dir", data, "--quit-after", "5"}, gameEnv(present), log);
    if (pid <= 0) return -1;
    double ms = -1;
    while (std::chrono::duration<double>(Clock::now() - t0).count() < 10) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("first frame presented") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(data);
    return ms;
}

void BM_StartUp(benchmark::State& state, const char* present) {
    if (server().display().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    startUpOnce(present); // warms the file cache
    for (auto _ : state) {
        std::vector<double> runs;
        for (int i = 0; i < 7; ++i)
            runs.push_back(startUpOnce(present));
        std::sort(runs.begin(), runs.end());
        if (runs.front() < 0) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(runs[runs.size() / 2] / 1000);
        state.counters["first_frame_median_ms"] = runs[runs.size() / 2];
    }
}

BENCHMARK_CAPTURE(BM_Idle, Main_Screen_software, "Main_Screen", "software")
    ->Name("Window/Idle/Main_Screen/software")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Idle, Main_Screen_accelerated, "Main_Screen", "accelerated")
    ->Name("Window/Idle/Main_Screen/accelerated")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Idle, level_1_software, "level_1", "software")
    ->Name("Window/Idle/level_1/software")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Idle, level_1_accelerated, "level_1", "accelerated")
    ->Name("Window/Idle/level_1/accelerated")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Idle, Main_Screen_software_4k, "Main_Screen", "software", true)
    ->Name("Window/Idle/Main_Screen/software/fullscreen_3840x2160")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Idle, level_1_software_4k, "level_1", "software", true)
    ->Name("Window/Idle/level_1/software/fullscreen_3840x2160")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Game, software, "software")
    ->Name("Window/Game/software")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, software, "software")
    ->Name("Window/StartUp/software")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, accelerated, "accelerated")
    ->Name("Window/StartUp/accelerated")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, automatic, "auto")
    ->Name("Window/StartUp/auto")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
