#pragma once
// Pieces the bridge suites share: a platform whose links open or not as a test says, a log
// capture, a temporary folder and taps on nodes wherever they are drawn.
#include "desktop/Harness.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/platform/Platform.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace bridgetest {

/// The recording platform, with links that open when `opens` says so.
class ScriptedPlatform : public ck::RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    bool openURL(const std::string& url) override {
        RecordingPlatform::openURL(url);
        urls.push_back(url);
        return opens && opens(url);
    }
    std::function<bool(const std::string&)> opens;
    std::vector<std::string> urls;
};

/// Installs a scripted platform on the harness's data folder (the harness removes it at the end).
inline ScriptedPlatform& installScriptedPlatform(const ck::GameHarness& game) {
    auto p = std::make_unique<ScriptedPlatform>(game.dataDir());
    ScriptedPlatform& ref = *p;
    ck::Platform::setInstance(std::move(p));
    return ref;
}

using LogCapture = testsupport::LogCapture;

/// A fresh folder under the temp dir, removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("ck-bridge-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

/// Where `node`'s anchor is drawn, in design points (what a finger touches).
inline ck::Vec2 onScreen(const ck::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

inline void tapNode(ck::GameHarness& game, const ck::Node* node) {
    ck::Vec2 p = onScreen(node);
    game.tap(p.x, p.y);
}

} // namespace bridgetest
