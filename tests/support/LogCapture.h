#pragma once
// Every log line written while it lives, as "TAG: text"; safe from any thread.
#include "engine/platform/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        ck::setLogSink([this](ck::LogLevel, const std::string& tag, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(tag + ": " + text);
        });
    }
    ~LogCapture() { ck::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Whether some line contains `part`.
    bool has(const std::string& part) const {
        std::lock_guard lock(m_mutex);
        for (const auto& l : m_lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace testsupport
