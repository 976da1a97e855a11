#pragma once
#include "desktop/Boot.h"
#include "desktop/HeadlessRunner.h"
#include "desktop/Options.h"
#include "desktop/WindowRunner.h"
#include "web/WebStorage.h"

#include <memory>

namespace ck {

/// The game in a browser page, the third runner beside the window and the headless one. The
/// browser calls `frame` once an animation frame (emscripten_set_main_loop): nothing blocks,
/// nothing sleeps.
///
/// A play run is the window runner's: real time, SDL's canvas, touch and mouse, the page's
/// audio, the data folder in IndexedDB, the web host. A checking run (autoplay) is the
/// headless runner's: the virtual clock in 1/60 s steps (as many as fit in a part of the
/// frame), recording platform and audio, a temporary data folder, so a seeded game traces and
/// draws exactly what the native headless build does; the canvas shows its frames.
class WebRunner {
public:
    /// Opens the canvas and boots the game; false (with a line on the console and a message on
    /// the page) when it cannot.
    bool start(const Options& options);
    void frame();
    /// The page was hidden (true) or shown again.
    void setHidden(bool hidden);
    /// The back key (Escape does it through SDL; the browser's back gesture through this).
    void back();

    static constexpr const char* kDataFolder = "/data";
    static constexpr const char* kTracePath = "/trace.jsonl";
    static constexpr const char* kShotsFolder = "/shots";

private:
    /// True when a picture was decoded.
    bool preloadInSpareTime(double frameBegin);
    /// A frame's share of the work desktop builds give threads (PNG and settings files); true
    /// while some is left.
    bool runThreadJobs();
    /// This animation frame's share of drawing the frame begun in slices (the animation frame
    /// began at `frameBegin`); true once it is whole.
    bool continueDrawing(double frameBegin);
    void finish(int exitCode);

    Options m_options;
    bool m_checking = false;
    bool m_running = false;
    bool m_bench = false;
    int m_steps = 0; // measured steps so far
    // Where a measured checking run's animation frame went, for the list of long ones.
    struct FrameParts {
        int steps = 0;
        double stepsMs = 0, longestStepMs = 0, drawingMs = 0, jobsMs = 0, preloadMs = 0;
    } m_parts;
    WindowRunner m_window;
    std::unique_ptr<HeadlessRunner> m_headless;
    Boot m_boot;
    web::StorageWatch m_storage{kDataFolder};
};

} // namespace ck
