#include "web/WebRunner.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FrameSlices.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RowSampler.h"
#include "engine/render/TextureCache.h"
#include "web/CanvasPresenter.h"
#include "web/PageAdKit.h"
#include "web/WebHost.h"
#include "web/WebPage.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>

namespace ck {
namespace {

constexpr const char* kTag = "WEB";
// A checking run steps its virtual clock for this much of each animation frame, leaving the
// rest to the browser (and to a last step that began just before, and showing the frame).
constexpr double kCheckingBudgetMs = 8;
// A measured step longer than a frame at 60 a second is logged.
constexpr double kLongStepMs = 16;
// An animation frame draws the rest of a frame begun in slices for at most this long.
constexpr double kDrawingShareMs = 8;
// A frame that took longer than this leaves the next picture for a later one.
constexpr double kPreloadAfterMs = 4;

} // namespace

bool WebRunner::start(const Options& options) {
    m_options = options;
    m_checking = options.autoplay() || options.headless;
    std::string error;
    // The canvas is shown through WebGL: SDL's software path copies pixels one by one in
    // JavaScript. Our own WebGL unless a path is asked for (--present accelerated is SDL's
    // renderer); SDL's renderer where the canvas has none.
    const PresentMode asked = options.present.value_or(PresentMode::Auto);
    auto makePresenter = [asked](SDL_Window* window,
                                 std::string& why) -> std::unique_ptr<WindowPresenter> {
        if (asked == PresentMode::Auto)
            if (auto canvas = web::CanvasPresenter::create()) return canvas;
        return WindowPresenter::create(
            window, asked == PresentMode::Auto ? PresentMode::Accelerated : asked, why);
    };
    if (!m_window.open(false, makePresenter, error)) {
        logf(LogLevel::Error, kTag, "%s", error.c_str());
        web::showProblem(error);
        return false;
    }
    m_bench = web::benchmarking();
    // Which of the two programs runs (the page picks by the browser's SIMD).
    logf(LogLevel::Info, kTag, "row sampler: %s", vectorSamplerName());
    BootConfig config = bootConfigFrom(options);
    if (m_checking) {
        config.headless = true;
        config.drawEveryFrame = options.draw || m_bench;
        // Measured: drawn as a play run would be, at the window's size.
        if (m_bench) config.frameSize = m_window.pixelSize();
        m_headless = std::make_unique<HeadlessRunner>(options.step);
    } else {
        config.headless = false;
        if (config.dataDir.empty()) config.dataDir = kDataFolder;
        config.frameSize = m_window.pixelSize();
        config.drawEveryFrame = true;
        config.desktopHost = false;
        HostActivity::setInstance(std::make_unique<WebHost>());
        // A site's own ad provider, unless the demo ads are asked for.
        if (!options.launch.count("demo-ads") && PageAdKit::pageHasProvider()) {
            AdKit::setInstance(std::make_unique<PageAdKit>());
            logMessage(LogLevel::Info, kTag, "ads from the page's provider");
        }
    }
    BootResult booted = m_boot.start(config);
    if (!booted.ok()) {
        logf(LogLevel::Error, kTag, "%s", booted.error.c_str());
        web::showProblem(booted.error);
        return false;
    }
    if (auto* sdl = dynamic_cast<SdlPlatform*>(&Platform::instance()))
        sdl->setWindow(m_window.window());
    // One thread draws: a frame's bands are spread over animation frames.
    Director::instance().setDrawsInSlices(true);
    m_running = true;
    return true;
}

void WebRunner::frame() {
    if (!m_running) return;
    if (!m_checking) {
        RunOutcome outcome;
        double begin = emscripten_get_now();
        // A frame still being drawn is finished (and shown) before the game goes on.
        if (Director::instance().drawing()) {
            if (continueDrawing(begin)) m_window.present();
            runThreadJobs();
            m_storage.afterFrame();
            if (m_bench) web::frameTime(2, emscripten_get_now() - begin);
            return;
        }
        bool going = m_window.frame(nullptr, m_options.quitAfter, outcome);
        // The desktop's thread jobs get their share after the frame, before the data folder
        // is stored: a settings file written now is stored with this frame.
        runThreadJobs();
        m_storage.afterFrame();
        if (m_bench) web::frameTime(2, emscripten_get_now() - begin);
        if (!going) {
            finish(outcome.exitCode);
            return;
        }
        preloadInSpareTime(begin);
        return;
    }
    double frameBegin = emscripten_get_now();
    m_parts = {};
    // Input belongs to the autoplayer: the page's events are read and dropped.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    Director& d = Director::instance();
    double begin = emscripten_get_now();
    // A step's own drawing ends its share where this animation frame's share ends.
    d.setDrawDeadline(
        std::chrono::steady_clock::now() +
        std::chrono::microseconds(int64_t((kDrawingShareMs - (begin - frameBegin)) * 1000)));
    do {
        // The virtual clock holds for the frame's drawing and the desktop's thread jobs, as
        // the headless runner's does for the threads: the next step comes once they are done.
        if (!continueDrawing(begin) || runThreadJobs()) continue;
        double stepBegin = emscripten_get_now();
        ReplayDriver::Status status = m_headless->frame(nullptr);
        if (m_bench) {
            double spent = emscripten_get_now() - stepBegin;
            web::frameTime(0, spent);
            ++m_parts.steps;
            m_parts.stepsMs += spent;
            m_parts.longestStepMs = std::max(m_parts.longestStepMs, spent);
            // The steps a child would see as a stutter, and where they were.
            if (spent > kLongStepMs) {
                Scene* scene = d.getRunningScene();
                std::string name = scene ? scene->getName() : "no scene";
                logf(LogLevel::Info, kTag, "a step took %.1f ms (%s, %.2f s)", spent, name.c_str(),
                     d.time());
                web::longStep(m_steps, spent, name, d.time(), stepBegin);
            }
            ++m_steps;
        }
        if (status != ReplayDriver::Status::Running || quitRequested() ||
            (m_options.quitAfter && d.time() + 1e-9 >= *m_options.quitAfter)) {
            while (!continueDrawing(emscripten_get_now())) {
            }
            m_window.present();
            finish(0);
            return;
        }
        // Each step stands for a frame of play, and gets its slice as one would; but one
        // animation frame holds one picture's decoding, not one for each of its steps.
        if (preloadInSpareTime(stepBegin) && emscripten_get_now() - frameBegin > kPreloadAfterMs)
            break;
    } while (emscripten_get_now() - begin < kCheckingBudgetMs);
    double presentBegin = emscripten_get_now();
    m_window.present();
    if (m_bench) {
        const double end = emscripten_get_now();
        web::frameTime(1, end - presentBegin);
        web::frameTime(5, end - frameBegin);
        if (end - frameBegin > kLongStepMs) {
            Scene* scene = d.getRunningScene();
            web::longFrame(end - frameBegin, m_parts.steps, m_parts.stepsMs, m_parts.longestStepMs,
                           m_parts.drawingMs, m_parts.jobsMs, m_parts.preloadMs, end - presentBegin,
                           scene ? scene->getName() : "no scene", d.time());
        }
    }
}

bool WebRunner::continueDrawing(double frameBegin) {
    Director& d = Director::instance();
    if (!d.drawing()) return true;
    double begin = emscripten_get_now();
    // What is left of this animation frame's share (a band at least is drawn).
    const double left = std::max(0.0, kDrawingShareMs - (begin - frameBegin));
    bool whole = d.continueDrawing(std::chrono::steady_clock::now() +
                                   std::chrono::microseconds(int64_t(left * 1000)));
    if (m_bench) {
        web::frameTime(4, emscripten_get_now() - begin);
        m_parts.drawingMs += emscripten_get_now() - begin;
    }
    return whole;
}

bool WebRunner::runThreadJobs() {
    FrameSlices& slices = FrameSlices::instance();
    if (!slices.pending()) return false;
    double begin = emscripten_get_now();
    bool more = slices.run();
    if (m_bench) {
        web::frameTime(4, emscripten_get_now() - begin);
        m_parts.jobsMs += emscripten_get_now() - begin;
    }
    return more;
}

// The pictures the desktop decodes ahead on threads: here one a frame, after the frame's own
// work and only when that left most of the frame free, so a scene finds them decoded.
bool WebRunner::preloadInSpareTime(double frameBegin) {
    if (emscripten_get_now() - frameBegin > kPreloadAfterMs) return false;
    double begin = emscripten_get_now();
    if (!TextureCache::instance().preloadOne()) return false;
    if (m_bench) {
        web::frameTime(3, emscripten_get_now() - begin);
        m_parts.preloadMs += emscripten_get_now() - begin;
    }
    return true;
}

void WebRunner::setHidden(bool hidden) {
    if (!m_running) return;
    web::setAudioSuspended(hidden);
    if (!m_checking) m_window.setBackground(hidden);
}

void WebRunner::back() {
    if (m_running) Director::instance().queueKeyReleased(KeyCode::Back);
}

void WebRunner::finish(int exitCode) {
    m_running = false;
    emscripten_cancel_main_loop();
    if (auto* sdl = dynamic_cast<SdlPlatform*>(&Platform::instance())) sdl->setWindow(nullptr);
    m_boot.shutdown();
    if (exitCode == 0 && m_boot.writeFailures() > 0) exitCode = 1;
    logf(LogLevel::Info, kTag, "the run ended (exit code %d)", exitCode);
    web::syncStorage();
    web::finished(exitCode);
}

} // namespace ck
