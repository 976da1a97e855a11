#include "engine/platform/Log.h"

#include "engine/platform/LogText.h"
#include "engine/platform/Trace.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace ck {
namespace {
std::mutex g_logMutex;
LogLevel g_minimum = LogLevel::Info;
LogSink g_sink;
} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void logMessage(LogLevel level, const char* tag, const std::string& fullText) {
    // Lines quote outside input; whatever a caller let through, one line stays one line (and
    // stays short): a newline in a value cannot start a forged line of its own.
    const std::string text = clipForLog(fullText, kMaxLogLine);
    LogSink sink;
    {
        std::lock_guard lock(g_logMutex);
        if (level >= g_minimum)
            std::fprintf(stderr, "%s: [%s] %s\n", tag, logLevelName(level), text.c_str());
        sink = g_sink;
    }
    Trace::instance().event("log", {{"level", logLevelName(level)}, {"tag", tag}, {"text", text}});
    if (sink) sink(level, tag, text);
}

void logf(LogLevel level, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures and uses up `copy`; `args` stays fresh for the second pass.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    // The extra byte is the terminator: "abc" gives n = 3 and writes 4 bytes, the last over the
    // string's own null.
    if (n > 0) std::vsnprintf(text.data(), size_t(n) + 1, fmt, args);
    va_end(args);
    logMessage(level, tag, text);
}

void setMinimumLogLevel(LogLevel level) {
    std::lock_guard lock(g_logMutex);
    g_minimum = level;
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(g_logMutex);
    g_sink = std::move(sink);
}

} // namespace ck
