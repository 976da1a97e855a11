#pragma once
#include <cstdarg>
#include <functional>
#include <string>

namespace ck {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);

/// Writes one tagged line to stderr (at or above the minimum level), to the trace, and to the
/// test sink if one is installed. Safe from any thread.
void logMessage(LogLevel level, const char* tag, const std::string& text);

/// printf-style form of logMessage: `logf(LogLevel::Error, "ASSETS", "[%s] missing", name)`.
void logf(LogLevel level, const char* tag, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

/// Lines below this level are not printed to stderr (they still reach the trace and the sink).
void setMinimumLogLevel(LogLevel level);

/// Tests install a sink to see every line; pass an empty function to remove it.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& text)>;
void setLogSink(LogSink sink);

} // namespace ck
