#pragma once
// Shared fixtures of the engine suite: a clean director per test, scene helpers, a node that
// records its lifecycle, textures made in code and a temporary writable folder.
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/render/Texture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ck::test {

/// Premultiplied ARGB of an unpremultiplied colour.
inline uint32_t premul(Color4B c) {
    auto mul = [&](uint8_t v) { return (uint32_t(v) * c.a + 127) / 255; };
    return uint32_t(c.a) << 24 | mul(c.r) << 16 | mul(c.g) << 8 | mul(c.b);
}

/// A texture from unpremultiplied colours given row by row, top row first.
inline std::shared_ptr<Texture> textureOf(int w, int h, const std::vector<Color4B>& rows) {
    std::vector<uint32_t> px;
    for (const Color4B& c : rows)
        px.push_back(premul(c));
    return std::make_shared<Texture>(w, h, std::move(px));
}

inline std::shared_ptr<Texture> solidTexture(int w, int h, Color4B c) {
    return textureOf(w, h, std::vector<Color4B>(size_t(w) * h, c));
}

/// Records onEnter, onExit and destruction into a shared log as "<name>:enter" and so on.
class LifecycleNode : public Node {
public:
    LifecycleNode(std::string tag, std::vector<std::string>* log)
        : m_tag(std::move(tag)), m_log(log) {}
    ~LifecycleNode() override { m_log->push_back(m_tag + ":dtor"); }
    void onEnter() override {
        m_log->push_back(m_tag + ":enter");
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        m_log->push_back(m_tag + ":exit");
    }

private:
    std::string m_tag;
    std::vector<std::string>* m_log;
};

/// A scene with one full-screen layer, as the game builds them.
struct Stage {
    std::unique_ptr<Scene> scene;
    Scene* scenePtr = nullptr;
    Layer* layer = nullptr;
};

inline Stage makeStage(const std::string& name = "stage") {
    Stage s;
    s.scene = Scene::create();
    s.scene->setName(name);
    s.scenePtr = s.scene.get();
    s.layer = s.scene->addChild(std::make_unique<Layer>());
    return s;
}

/// Every test starts and ends with a director that knows nothing.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Director::instance().reset(); }
    void TearDown() override { Director::instance().reset(); }

    Director& director() { return Director::instance(); }

    /// Runs the stage's scene; it starts with the next frame.
    Scene* run(Stage& s) {
        director().runWithScene(std::move(s.scene));
        return s.scenePtr;
    }

    /// Steps `n` frames of `dt` seconds.
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            director().step(dt);
    }

    /// Steps frames until `done` holds; returns the number of the frame (1 = the first one
    /// stepped by this call) or 0 when it did not happen within `limit` frames.
    int frameWhen(const std::function<bool()>& done, double dt = 1.0 / 60, int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            director().step(dt);
            if (done()) return i;
        }
        return 0;
    }

    /// Steps frames until work running off the main thread has reported back and `done` holds.
    bool stepUntilDelivered(const std::function<bool()>& done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i) {
            MainThreadQueue::instance().waitForBackgroundJobs(10);
            director().step(1.0 / 60);
        }
        return done();
    }
};

/// Collects log lines (from any thread) for as long as it lives.
class LogLines {
public:
    LogLines() {
        setLogSink([this](LogLevel level, const std::string&, const std::string& text) {
            std::lock_guard lock(m_mutex);
            if (level == LogLevel::Error) m_errors.push_back(text);
        });
    }
    ~LogLines() { setLogSink({}); }
    int errorsMentioning(const std::string& part) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& e : m_errors)
            n += e.find(part) != std::string::npos;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_errors;
};

/// A fresh directory under the system temp folder, removed with everything in it.
class TempDir : public testsupport::TempDir {
public:
    TempDir() : testsupport::TempDir("ck-engine") {}
};

} // namespace ck::test
