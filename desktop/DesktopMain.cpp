#include "desktop/DesktopMain.h"

#include "desktop/Boot.h"
#include "desktop/HeadlessRunner.h"
#include "desktop/MemoryPolicy.h"
#include "desktop/Options.h"
#include "desktop/RunOutcome.h"
#include "desktop/SessionBus.h"
#include "desktop/WindowRunner.h"
#include "engine/audio/MixerLibrary.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

/// A display to open a window on. SDL's own off-screen drivers (SDL_VIDEODRIVER=offscreen or
/// dummy) count as one when asked for explicitly: they run the window path without a screen.
bool haveDisplay() {
    if (envSet("DISPLAY") || envSet("WAYLAND_DISPLAY")) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

int ck::desktopMain(int argc, char** argv) {
    ck::returnFreedPicturesToTheSystem();
    std::vector<std::string> args(argv + 1, argv + argc);
    ck::OptionsResult parsed = ck::parseOptions(args);
    if (!parsed.ok) {
        ck::printEndLine(parsed.error);
        return parsed.exitCode;
    }
    const ck::Options& options = parsed.options;
    if (options.help) {
        std::fputs(ck::usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(ck::versionText().c_str(), stdout);
        return 0;
    }
    if (options.headless) return ck::HeadlessRunner::main(options);

    // The game's own handlers end the run at the next frame (WindowRunner), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool initialised = false;
    if (haveDisplay()) {
        // SDL looks for the session bus in SDL_Init, once. Set before any thread starts.
        ck::NoSessionBusLaunch noBusLaunch;
        // The first scene's pictures decode while SDL connects to the display.
        ck::Boot::decodeFirstImages(ck::bootConfigFrom(options));
        // SDL_mixer loads meanwhile too, once SDL's events (and its D-Bus library) are up:
        // connecting loads no other library that would wait for it.
        initialised = SDL_Init(SDL_INIT_EVENTS) == 0;
        if (initialised) ck::loadMixerInBackground();
        initialised = initialised && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!initialised) {
        std::fprintf(stderr,
                     "cupcake-kitchen: no display found (run it under xvfb-run, or play one game "
                     "without a window: --headless --autoplay)\n");
        return 1;
    }
    int code = ck::WindowRunner::main(options);
    SDL_Quit();
    return code;
}
