// The cross checks link the row sampler without the engine's platform library (its trace needs
// libraries a bare cross toolchain lacks): the sampler's one warning line goes to stderr here.
#include "engine/platform/Log.h"

#include <cstdio>

namespace ck {

void logf(LogLevel level, const char* tag, const char* fmt, ...) {
    std::fprintf(stderr, "%s: [%s] ", tag, level == LogLevel::Warning ? "warning" : "log");
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::fputc('\n', stderr);
}

} // namespace ck
