#include "engine/audio/AlsaMessages.h"

#include "engine/platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>

namespace ck {
namespace {

// ALSA's handler type (alsa/error.h), declared here: SDL loads the library at run time, so the
// game neither links it nor needs its headers to build.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void toLog(const char* file, int line, const char* function, int, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    logf(LogLevel::Debug, "AUDIO", "ALSA %s:%d (%s): %s", file ? file : "?", line,
         function ? function : "?", text);
}

} // namespace

void routeAlsaMessagesToLog() {
#ifdef __EMSCRIPTEN__
    // The browser has no ALSA (and no library to load).
    return;
#endif
    // The handle stays open: the handler must live as long as the library SDL uses.
    static void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set =
            reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(&toLog);
}

} // namespace ck
