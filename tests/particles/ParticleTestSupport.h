#pragma once
#include "engine/core/Director.h"
#include "engine/core/DrawOrder.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace ck::test {

/// Collects the log lines of one tag for as long as it lives.
class TagLog {
public:
    explicit TagLog(std::string tag) : m_tag(std::move(tag)) {
        setLogSink([this](LogLevel level, const std::string& tag, const std::string& text) {
            if (tag != m_tag || level < LogLevel::Warning) return;
            std::lock_guard lock(m_mutex);
            m_lines.push_back(text);
        });
    }
    ~TagLog() { setLogSink({}); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::string m_tag;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

/// A fresh director per test; systems run as children of a scene and frames are stepped.
class ParticleTest : public testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        Director::instance().reset();
        seedRandom(20240601);
        // The game's particle files, by name, as the desktop runner finds them.
        TextureCache::instance().setAssetRoot(CK_SOURCE_ASSETS_DIR);
    }
    void TearDown() override { Director::instance().reset(); }

    /// Puts `node` into a new running scene and returns it.
    template <class T> T* run(std::unique_ptr<T> node) {
        auto scene = Scene::create();
        T* raw = scene->addChild(std::move(node));
        m_scene = scene.get();
        Director::instance().runWithScene(std::move(scene));
        Director::instance().step(0);
        return raw;
    }
    /// Steps whole frames covering `seconds`.
    static void frames(double seconds) {
        const int n = int(std::ceil(seconds / kFrame - 1e-9));
        for (int i = 0; i < n; ++i)
            Director::instance().step(kFrame);
    }
    /// Target pixels with room for every particle: a list drawn for it has one quad each.
    static constexpr PixelBox kEverywhere{-(1 << 24), -(1 << 24), 1 << 24, 1 << 24};
    /// The scene's draw list in target pixels of a 1136 × 640 view (y down), for `target`'s
    /// pixels of it.
    DrawList drawScene(const PixelBox& target = kEverywhere) const {
        DrawList list;
        buildDrawList(*m_scene, AffineTransform{1, 0, 0, -1, 0, 640}, target, list);
        return list;
    }

    Scene* m_scene = nullptr;
};

/// Where a command puts the centre of its texture, in target pixels.
inline Vec2 centreOf(const DrawCommand& c) {
    return c.transform.apply({c.texture->width() / 2.0f, c.texture->height() / 2.0f});
}

/// A private folder under the test temp dir, removed with the object.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        m_path = std::filesystem::path(testing::TempDir()) /
                 ("ck_particles_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        auto p = m_path / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace ck::test
