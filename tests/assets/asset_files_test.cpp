// Every asset the scenes name is shipped, and each one loads through the engine.
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kAssets = CK_SOURCE_ASSETS_DIR;

// Reads one asset name a line, dropping trailing spaces and carriage returns, so a list saved with
// Windows line ends gives the same names. Blank lines are skipped. A list that cannot be opened
// gives an empty vector, and loops over it then check nothing, which is why some tests also check
// a count.
std::vector<std::string> expectedFiles() {
    std::ifstream in(std::string(CK_TEST_DIR) + "/assets/expected_files.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

// The length test must come first: the sizes are unsigned, so subtracting a longer tail would wrap
// round to a huge offset.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(AssetFiles, EveryImageDecodesAtItsManifestSize) {
    std::ifstream in(kAssets + "/manifest.json");
    // The false turns exceptions off: broken JSON gives a discarded value, which is not an object,
    // and the assertion below stops the test with a readable message.
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(manifest.is_object()) << "assets/manifest.json unreadable";
    // Faults are gathered and reported together at the end, so one run names each bad picture
    // instead of stopping at the first.
    std::vector<std::string> bad;
    int images = 0;
    for (const std::string& name : expectedFiles()) {
        if (!endsWith(name, ".png")) continue;
        ++images;
        auto tex = ck::Texture::loadFile(kAssets + "/" + name);
        if (tex->isEmpty()) {
            bad.push_back(name + " (does not decode)");
            continue;
        }
        if (!manifest.contains(name)) {
            bad.push_back(name + " (not in the manifest)");
            continue;
        }
        // A missing width or height reads as -1, which no decoded picture has, so an incomplete
        // manifest entry counts as a size mismatch.
        if (manifest[name].value("width", -1) != tex->width() ||
            manifest[name].value("height", -1) != tex->height())
            bad.push_back(name + " (size differs from the manifest)");
    }
    // An empty list would leave nothing in bad and look like success.
    EXPECT_GT(images, 0);
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

TEST(AssetFiles, EveryManifestPictureIsShippedAtItsSize) {
    // The manifest also names the pictures of the game's own overlays (the parent's gate, the
    // exit question, the saved badge), which no scene list mentions.
    std::ifstream in(kAssets + "/manifest.json");
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(manifest.is_object()) << "assets/manifest.json unreadable";
    std::vector<std::string> bad;
    for (const auto& [name, size] : manifest.items()) {
        auto tex = ck::Texture::loadFile(kAssets + "/" + name);
        if (tex->isEmpty())
            bad.push_back(name + " (missing or does not decode)");
        else if (size.value("width", -1) != tex->width() ||
                 size.value("height", -1) != tex->height())
            bad.push_back(name + " (size differs from the manifest)");
    }
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

TEST(AssetFiles, EverySoundDecodes) {
    // The driver is chosen when the audio subsystem starts, so the variable has to be set before
    // that. The dummy driver lets the test run on a machine without a sound card.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Mix_LoadWAV converts to the format of the open device, so the mixer must be open before the
    // loop.
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    std::vector<std::string> bad;
    for (const std::string& name : expectedFiles()) {
        if (!endsWith(name, ".mp3")) continue;
        Mix_Chunk* chunk = Mix_LoadWAV((kAssets + "/" + name).c_str());
        if (!chunk || chunk->alen == 0) bad.push_back(name);
        if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

TEST(AssetFiles, EveryParticleFileEmits) {
    ck::Director& director = ck::Director::instance();
    director.reset();
    ck::TextureCache::instance().setAssetRoot(kAssets);
    std::vector<std::string> bad;
    for (const std::string& name : expectedFiles()) {
        if (!endsWith(name, ".plist")) continue;
        auto scene = ck::Scene::create();
        // The raw pointer stays usable after the move below, because the director then holds the
        // scene that owns the particle system.
        auto* system = scene->addChild(ck::ParticleSystem::create(name, false));
        director.runWithScene(std::move(scene));
        system->resetSystem();
        // The peak over 60 steps of 1/60 s, one simulated second, is what counts. A short burst
        // may have died out by the last frame, so the final count alone could be zero for a
        // working file.
        int most = 0;
        for (int frame = 0; frame < 60; ++frame) {
            director.step(1.0 / 60);
            most = std::max(most, int(system->particleCount()));
        }
        if (most < 1) bad.push_back(name);
    }
    director.reset();
    EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

TEST(AssetFiles, NothingListedIsMissing) {
    std::vector<std::string> missing;
    for (const std::string& name : expectedFiles())
        if (!std::filesystem::is_regular_file(kAssets + "/" + name)) missing.push_back(name);
    // Pins the length of the list itself, so a dropped line or an unreadable list fails here.
    // Adding or removing an asset means changing this number too.
    EXPECT_EQ(expectedFiles().size(), 283u);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

} // namespace
