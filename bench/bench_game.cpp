// Whole games played by the autoplayer (seed 7), measured three ways:
//  - Headless/NoDrawing: virtual game seconds played per wall-clock second.
//  - Headless/DrawEveryFrame/W/H: every frame updated and drawn at 1136 × 640 and at
//    1920 × 1080 by one drawing thread (each redrawn where it changed); the median, p99 and
//    worst frame (update and drawing together) and the peak resident memory of that game.
//  - Headless/IdleMainScreen/W/H: the main screen (its snow falling) left alone for 20 s,
//    drawn every frame: the share of the frame redrawn, the share of its pixels that changed,
//    the damage boxes a frame and the frame's median time;
//  - Headless/DrawEveryFrame/3840/2160 also stretches each frame's changed rectangles into a
//    3840 × 2160 window surface, as the full-screen window on a 4K screen does (the frame stops
//    at 1920 × 1080); CK_BENCH_STRETCH=sdl stretches the whole frame with SDL_BlitScaled
//    instead, as the window did before it stretched only what changed;
//  - StartUp: the real executable spawned with --headless --draw --quit-after 0.001 (launch,
//    the splash's first drawn frame, shutdown and exit), and in-process from before the boot to
//    the end of the first drawn frame.
#include "desktop/Boot.h"
#include "desktop/Harness.h"
#include "desktop/HeadlessRunner.h"
#include "desktop/WindowPresenterStretch.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/RunControl.h"
#include "engine/render/TextureCache.h"
#include "support/ChildProcess.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One game is under four minutes of game time; a stuck autoplayer ends the loop here.
constexpr double kVirtualLimit = 900;
// The worst frame a game may have.
constexpr double kFrameGoalMs = 8;
// Nothing listens there: the configuration request fails at once and the same way every run.
constexpr const char* kNoAdService = "http://127.0.0.1:9/advertisement/ads/list";

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

ck::GameHarness::Options gameOptions(bool draw) {
    ck::GameHarness::Options o;
    o.seed = 7;
    o.draw = draw;
    o.launch = {{"autoplay", "1"}, {"games", "1"}, {"ad-config-url", kNoAdService}};
    return o;
}

/// The game's log and its stdout line go to /dev/null while a game is measured, so only the
/// figures are printed.
class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        int null = ::open("/dev/null", O_WRONLY);
        for (int fd : {1, 2}) {
            m_saved[fd - 1] = ::dup(fd);
            if (null >= 0) ::dup2(null, fd);
        }
        if (null >= 0) ::close(null);
    }
    ~QuietOutput() {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            if (m_saved[fd - 1] < 0) continue;
            ::dup2(m_saved[fd - 1], fd);
            ::close(m_saved[fd - 1]);
        }
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int m_saved[2] = {-1, -1};
};

/// Peak resident memory of this process in MB (VmHWM), and its reset (Linux 4.0 and later).
double peakResidentMB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Pixels of the union of `boxes` (overlaps counted once).
long long unionArea(const std::vector<ck::PixelBox>& boxes) {
    pixman_region32_t region;
    pixman_region32_init(&region);
    std::vector<pixman_box32_t> rects;
    for (const ck::PixelBox& b : boxes)
        if (!b.empty()) rects.push_back({b.x0, b.y0, b.x1, b.y1});
    if (!rects.empty()) pixman_region32_init_rects(&region, rects.data(), int(rects.size()));
    int n = 0;
    const pixman_box32_t* r = pixman_region32_rectangles(&region, &n);
    long long area = 0;
    for (int i = 0; i < n; ++i)
        area += (long long)(r[i].x2 - r[i].x1) * (r[i].y2 - r[i].y1);
    pixman_region32_fini(&region);
    return area;
}

/// A window surface of a full-screen 4K window that the frame's changed rectangles are
/// stretched into, as the software present path does.
class BigWindowSurface {
public:
    BigWindowSurface(int width, int height)
        : m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)) {}
    ~BigWindowSurface() {
        if (m_surface) SDL_FreeSurface(m_surface);
    }
    BigWindowSurface(const BigWindowSurface&) = delete;
    BigWindowSurface& operator=(const BigWindowSurface&) = delete;

    void present(const ck::Texture& frame, const std::vector<ck::PixelBox>& changed, bool whole) {
        if (m_surface && m_wholeBySdl) {
            if (!whole && changed.empty()) return;
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint32_t*>(frame.pixels()), frame.width(), frame.height(), 32,
                frame.width() * 4, SDL_PIXELFORMAT_ARGB8888);
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_BlitScaled(source, nullptr, m_surface, nullptr);
            SDL_FreeSurface(source);
            return;
        }
        if (!m_surface || !m_stretch.fit(frame.width(), frame.height(), *m_surface)) return;
        if (whole || frame.width() != m_frameW || frame.height() != m_frameH) {
            m_frameW = frame.width(), m_frameH = frame.height();
            m_stretch.stretch(frame, 0, 0, frame.width(), frame.height(), *m_surface);
            return;
        }
        for (const ck::PixelBox& b : changed)
            m_stretch.stretch(frame, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, *m_surface);
    }

private:
    SDL_Surface* m_surface;
    const bool m_wholeBySdl =
        std::getenv("CK_BENCH_STRETCH") && std::string(std::getenv("CK_BENCH_STRETCH")) == "sdl";
    ck::FrameStretch m_stretch;
    int m_frameW = 0, m_frameH = 0;
};

void BM_GameHeadlessNoDrawing(benchmark::State& state) {
    QuietOutput quiet;
    double played = 0, wall = 0;
    for (auto _ : state) {
        ck::GameHarness h(gameOptions(false));
        auto t0 = Clock::now();
        while (!ck::quitRequested() && h.time() < kVirtualLimit)
            h.step();
        double w = seconds(Clock::now() - t0);
        state.SetIterationTime(w);
        wall += w;
        played += h.time();
        if (!ck::quitRequested()) state.SkipWithError("the game did not finish");
    }
    state.counters["game_s"] = played / double(state.iterations());
    state.counters["game_s_per_wall_s"] = played / wall;
}
BENCHMARK(BM_GameHeadlessNoDrawing)
    ->Name("Game/Headless/NoDrawing")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_GameHeadlessDrawing(benchmark::State& state) {
    QuietOutput quiet;
    for (auto _ : state) {
        resetPeakResident();
        ck::GameHarness h(gameOptions(true));
        const int windowW = int(state.range(0)), windowH = int(state.range(1));
        // A window past 1920 × 1080 gets that frame stretched, as the window runner does.
        std::unique_ptr<BigWindowSurface> window;
        if (windowW > 1920 || windowH > 1080) {
            ck::Boot::fitFramebuffer(ck::Size(float(windowW), float(windowH)));
            window = std::make_unique<BigWindowSurface>(windowW, windowH);
        } else {
            ck::Director::instance().setFramebufferSize(windowW, windowH);
        }
        ck::Director& director = ck::Director::instance();
        long long redrawn = 0, drawnFrames = 0;
        size_t decodedPeak = 0, prescaledPeak = 0;
        std::vector<double> frames;
        frames.reserve(20000);
        double worst = 0, worstAt = 0;
        int slow = 0;
        std::string worstScene;
        auto t0 = Clock::now();
        while (!ck::quitRequested() && h.time() < kVirtualLimit) {
            // The headless clock waits for work off the main thread (the photo's PNG write)
            // before a frame; a window never does, so that wait is not frame time.
            ck::HeadlessRunner::holdForBackgroundJobs();
            auto f0 = Clock::now();
            h.step();
            bool whole = false;
            std::vector<ck::PixelBox> changed = director.takeChangedBoxes(whole);
            if (window) window->present(director.framebuffer().texture(), changed, whole);
            double ms = seconds(Clock::now() - f0) * 1000;
            frames.push_back(ms);
            if (whole || !changed.empty()) ++drawnFrames;
            decodedPeak = std::max(decodedPeak, ck::TextureCache::instance().decodedBytes());
            prescaledPeak = std::max(prescaledPeak, director.compositor().prescaledBytes());
            redrawn +=
                whole ? (long long)director.framebuffer().width() * director.framebuffer().height()
                      : unionArea(changed);
            if (ms > kFrameGoalMs) ++slow;
            if (ms > worst) {
                worst = ms;
                worstAt = h.time();
                worstScene = h.sceneName();
            }
        }
        state.SetIterationTime(seconds(Clock::now() - t0));
        if (!ck::quitRequested()) state.SkipWithError("the game did not finish");
        state.counters["frames"] = double(frames.size());
        state.counters["median_ms"] = percentile(frames, 0.5);
        state.counters["p99_ms"] = percentile(frames, 0.99);
        state.counters["worst_ms"] = worst;
        state.counters["frames_over_8ms"] = slow;
        state.counters["peak_MB"] = peakResidentMB();
        // What holds memory: decoded pictures kept for reuse, and sprites kept pre-scaled.
        state.counters["decoded_peak_MB"] = double(decodedPeak) / (1 << 20);
        state.counters["prescaled_peak_MB"] = double(prescaledPeak) / (1 << 20);
        // Of all the frames' pixels, the share drawn again.
        state.counters["redrawn_share"] =
            double(redrawn) / (double(frames.size()) * director.framebuffer().width() *
                               director.framebuffer().height());
        char label[96];
        std::snprintf(label, sizeof label, "worst frame at %.2f s in %s", worstAt,
                      worstScene.c_str());
        state.SetLabel(label);
    }
}
BENCHMARK(BM_GameHeadlessDrawing)
    ->Name("Game/Headless/DrawEveryFrame")
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The main screen nobody touches: what its snow costs.
void BM_IdleMainScreen(benchmark::State& state) {
    QuietOutput quiet;
    constexpr double kSettle = 3, kIdle = 20;
    for (auto _ : state) {
        ck::GameHarness::Options o = gameOptions(true);
        o.launch.erase("autoplay");
        o.startScene = "Main_Screen";
        ck::GameHarness h(o);
        ck::Director& director = ck::Director::instance();
        director.setFramebufferSize(int(state.range(0)), int(state.range(1)));
        h.advance(kSettle);
        const ck::Texture& frame = director.framebuffer().texture();
        const size_t pixels = size_t(frame.width()) * frame.height();
        std::vector<uint32_t> before(frame.pixels(), frame.pixels() + pixels);
        bool whole = false;
        director.takeChangedBoxes(whole);
        long long redrawn = 0, changedPixels = 0, boxes = 0;
        std::vector<double> frames;
        auto t0 = Clock::now();
        double cpuStepping = 0;
        while (h.time() < kSettle + kIdle) {
            const double c0 = threadCpuSeconds();
            auto f0 = Clock::now();
            h.step();
            frames.push_back(seconds(Clock::now() - f0) * 1000);
            cpuStepping += threadCpuSeconds() - c0;
            std::vector<ck::PixelBox> changed = director.takeChangedBoxes(whole);
            boxes += (long long)changed.size();
            redrawn += whole ? (long long)pixels : unionArea(changed);
            for (size_t i = 0; i < pixels; ++i)
                changedPixels += frame.pixels()[i] != before[i];
            std::memcpy(before.data(), frame.pixels(), pixels * 4);
        }
        state.SetIterationTime(seconds(Clock::now() - t0));
        const double all = double(frames.size()) * double(pixels);
        state.counters["redrawn_share"] = double(redrawn) / all;
        state.counters["changed_share"] = double(changedPixels) / all;
        state.counters["boxes_per_frame"] = double(boxes) / double(frames.size());
        state.counters["median_ms"] = percentile(frames, 0.5);
        // This thread's processor time a frame, which other programs on the machine do not
        // stretch as they do wall time.
        state.counters["cpu_ms_per_frame"] = cpuStepping * 1000 / double(frames.size());
    }
}
BENCHMARK(BM_IdleMainScreen)
    ->Name("Game/Headless/IdleMainScreen")
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// Spawns the executable and returns the seconds until it has exited (-1 on failure).
double spawnOnce() {
    std::string exe = std::string(CK_BINARY_DIR) + "/cupcake-kitchen";
    std::vector<std::string> args = {exe, "--headless", "--draw", "--quit-after", "0.001"};
    testsupport::ChildSpec spec;
    spec.args = args;
    spec.stdoutPath = spec.stderrPath = "/dev/null";
    auto t0 = Clock::now();
    pid_t pid = testsupport::spawnChild(spec);
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds(Clock::now() - t0);
}

void BM_StartUp(benchmark::State& state) {
    QuietOutput quiet;
    spawnOnce(); // the first run also warms the file cache
    for (auto _ : state) {
        std::vector<double> spawned, inProcess;
        for (int i = 0; i < 15; ++i) {
            double s = spawnOnce();
            if (s < 0) {
                state.SkipWithError("the executable failed to start");
                return;
            }
            spawned.push_back(s * 1000);
            auto t0 = Clock::now();
            {
                // The constructor boots and steps (and draws) the first frame.
                ck::GameHarness h(gameOptions(true));
                inProcess.push_back(seconds(Clock::now() - t0) * 1000);
            }
        }
        state.SetIterationTime(percentile(spawned, 0.5) / 1000);
        state.counters["spawn_to_exit_median_ms"] = percentile(spawned, 0.5);
        state.counters["spawn_to_exit_worst_ms"] = percentile(spawned, 1.0);
        state.counters["boot_to_first_frame_median_ms"] = percentile(inProcess, 0.5);
    }
}
BENCHMARK(BM_StartUp)
    ->Name("Game/StartUp")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
