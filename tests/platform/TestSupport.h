#pragma once
// Helpers shared by the platform suites: a temporary folder and a log recorder.
#include "engine/platform/Log.h"
#include "support/FailingWrites.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace ck::test {

/// A fresh folder under the system temp dir, removed with everything in it at the end.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("ck-platform") {}
};

using testsupport::readFile;
using testsupport::writeFile;

using testsupport::FailingWrites;
using testsupport::leftoverTempFiles;
using testsupport::SmallDisk;

struct LogLine {
    LogLevel level;
    std::string tag;
    std::string text;
};

/// Records every log line while it lives.
class LogRecorder {
public:
    LogRecorder() {
        setLogSink([this](LogLevel level, const std::string& tag, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({level, tag, text});
        });
    }
    ~LogRecorder() { setLogSink({}); }

    std::vector<LogLine> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    /// Lines at `level` whose tag is `tag` and whose text contains `part`.
    int count(LogLevel level, const std::string& tag, const std::string& part = "") const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& l : m_lines)
            if (l.level == level && l.tag == tag && l.text.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

} // namespace ck::test
