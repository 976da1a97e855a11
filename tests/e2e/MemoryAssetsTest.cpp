// A whole autoplayed game with its assets served from one memory image, as an APK serves them:
// the asset root names no folder on disk, so any reader that went around the asset source
// would find nothing and log it.
#include "desktop/Harness.h"
#include "desktop/autoplay/Autoplay.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/Trace.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// Every file of a folder packed into one block of memory, served by path under a root that
/// does not exist. Paths outside the root (the saved photo in the data folder) are the app's
/// own files, read from disk as on Android.
class MemoryImageAssets : public ck::AssetSource {
public:
    MemoryImageAssets(const fs::path& folder, std::string root) : m_root(std::move(root)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            std::string name = fs::relative(entry.path(), folder).generic_string();
            m_index[name] = {m_image.size(), bytes.str().size()};
            m_image += bytes.str();
        }
    }

    SDL_RWops* open(const std::string& path) override {
        if (path.rfind(m_root, 0) != 0) return SDL_RWFromFile(path.c_str(), "rb");
        std::string name = path.substr(m_root.size());
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(name);
        if (it == m_index.end()) {
            m_unknown.insert(name);
            return nullptr;
        }
        m_served.insert(name);
        return SDL_RWFromConstMem(m_image.data() + it->second.first, int(it->second.second));
    }
    bool hasFolder(const std::string& dir) override { return dir == m_root || dir + "/" == m_root; }

    size_t files() const { return m_index.size(); }
    /// How many distinct assets ending in `suffix` were read.
    int served(const std::string& suffix) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const std::string& name : m_served)
            n += name.size() >= suffix.size() &&
                 name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        return n;
    }
    std::set<std::string> unknown() const {
        std::lock_guard lock(m_mutex);
        return m_unknown;
    }

private:
    std::string m_root;
    std::string m_image;
    std::map<std::string, std::pair<size_t, size_t>> m_index;
    mutable std::mutex m_mutex;
    std::set<std::string> m_served, m_unknown;
};

/// Puts the memory image in place for the test and the game's default source back after it.
class MemoryAssetsGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(fs::exists(kRoot)) << kRoot << " must not exist for this test to mean much";
        auto source = std::make_unique<MemoryImageAssets>(CK_SOURCE_ASSETS_DIR, kRoot);
        assets = source.get();
        ck::AssetSource::setInstance(std::move(source));
    }
    void TearDown() override {
        ck::TextureCache::instance().removeAll();
        ck::AssetSource::setInstance(nullptr);
    }

    static constexpr const char* kRoot = "/nonexistent-ck-apk/assets/";
    MemoryImageAssets* assets = nullptr;
};

TEST_F(MemoryAssetsGame, AWholeAutoplayedGamePlaysFromTheImageAlone) {
    ASSERT_GT(assets->files(), 50u);
    std::vector<std::string> scenes, errors;
    {
        ck::GameHarness::Options options;
        options.seed = 7;
        options.assetsDir = kRoot;
        options.launch = {{"autoplay", "1"}, {"games", "1"}};
        ck::GameHarness h(options);
        ASSERT_NE(ck::Autoplay::current(), nullptr);
        while (!ck::quitRequested() && h.time() < 600)
            h.step();
        EXPECT_EQ(ck::Autoplay::current()->gamesFinished(), 1) << "stopped at " << h.time() << " s";
        ck::TextureCache::instance().waitForPreload();
        for (const auto& e : ck::Trace::instance().events()) {
            std::string ev = e.value("ev", "");
            if (ev == "scene") scenes.push_back(e.value("name", ""));
            if (ev == "log" &&
                (e.value("level", "") == "error" || e.value("level", "") == "warning"))
                errors.push_back(e.value("tag", "") + ": " + e.value("text", ""));
        }
    }
    ck::clearQuitRequest();
    const std::vector<std::string> expected = {"SplashScreen", "Main_Screen",     "level_1",
                                               "level_2",      "level_3",         "level_4",
                                               "level_5",      "Game_Over_Scean", "Main_Screen"};
    EXPECT_EQ(scenes, expected);
    EXPECT_EQ(errors, std::vector<std::string>{}) << "no asset may be missing";
    EXPECT_EQ(assets->unknown(), std::set<std::string>{});
    std::printf("[memory assets] %zu files in the image; served %d pictures, %d particle files, "
                "%d sounds, the manifest %d time(s)\n",
                assets->files(), assets->served(".png"), assets->served(".plist"),
                assets->served(".mp3"), assets->served("manifest.json"));
    // Every kind of asset came through the one interface.
    EXPECT_EQ(assets->served("manifest.json"), 1);
    EXPECT_GT(assets->served(".png"), 50);
    EXPECT_GT(assets->served(".plist"), 2);
    EXPECT_GT(assets->served(".mp3"), 5);
}

} // namespace
