#pragma once
#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ck::test {

/// Collects the trace in memory for one test and stops collecting afterwards.
class TraceCapture {
public:
    TraceCapture() {
        Trace::instance().clearEvents();
        Trace::instance().setCollecting(true);
    }
    ~TraceCapture() {
        Trace::instance().setCollecting(false);
        Trace::instance().clearEvents();
    }
    /// The events named `ev`, in order.
    std::vector<nlohmann::json> events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (auto& e : Trace::instance().events())
            if (e.value("ev", "") == ev) out.push_back(e);
        return out;
    }
};

/// Every log line of the tag "AUDIO" while it lives.
class LogCapture {
public:
    LogCapture() {
        setLogSink([this](LogLevel level, const std::string& tag, const std::string& text) {
            if (tag == "AUDIO") lines.push_back({level, text});
        });
    }
    ~LogCapture() { setLogSink({}); }
    int count(const std::string& part) const {
        int n = 0;
        for (auto& l : lines)
            n += l.text.find(part) != std::string::npos;
        return n;
    }
    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;
};

/// SDL's audio on the dummy driver: a device that exists everywhere and plays into nothing.
inline void useDummyAudioDriver() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

inline std::string assetDir() {
    return CK_SOURCE_ASSETS_DIR;
}

/// A fresh folder under the test temp dir, unique to this process; removed when it goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : m_path(std::filesystem::path(::testing::TempDir()) /
                 (name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace ck::test
