#include "desktop/DisplayLoss.h"

#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"

#include <SDL.h>

#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace ck {
namespace {

// Xlib's types, kept opaque: SDL loads the library itself and the game never links it.
struct XDisplay;
using IOErrorHandler = int (*)(XDisplay*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);

extern "C" int onDisplayLost(XDisplay*) {
    // Xlib calls this once the connection is broken; it must not return. Settings are written
    // on their own thread, which does not need the display.
    ssize_t ignored = ::write(2, kDisplayLostLine, std::strlen(kDisplayLostLine));
    (void)ignored;
    SettingsStore::instance().waitForWrites();
    _exit(1);
}

} // namespace

void endOnDisplayLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // The library SDL already loaded: no second copy, no new dependency.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) {
        logMessage(LogLevel::Warning, "WINDOW",
                   "libX11 not found: losing the display is not watched");
        return;
    }
    auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    if (set) set(onDisplayLost);
    dlclose(x11);
}

} // namespace ck
