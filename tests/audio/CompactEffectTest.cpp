/*
 * Checks that packing a decoded effect loses nothing and picks the expected layout. Hand-made
 * chunks go through pack() and expand() first, one for each reason to choose or reject a layout;
 * then the game's own MP3 files take the same path after SDL_mixer has decoded them. The
 * comparisons are on raw bytes, not on float values, so even a changed sign of zero shows up.
 */
#include "AudioTestSupport.h"

#include "engine/audio/CompactEffect.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ck {
namespace {

std::vector<uint8_t> bytesOf(const std::vector<float>& samples) {
    std::vector<uint8_t> out(samples.size() * sizeof(float));
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!out.empty()) std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

std::vector<uint8_t> expanded(const CompactEffect& e) {
    std::vector<uint8_t> out(e.expandedBytes());
    e.expand(out.data());
    return out;
}

// One input chunk with the layout pack() should choose and the bytes it should then hold.
struct Case {
    const char* what;
    std::vector<uint8_t> chunk;
    CompactEffect::Layout layout;
    size_t bytesKept;
};

TEST(CompactEffect, GivesBackTheVeryBytesInTheSmallestLayoutThatCan) {
    // One 16-bit step as a float: -1 is -32768 steps and 32767 * step is the highest value an
    // int16_t can hold.
    const float step = 1.0f / 32768.0f;
    std::vector<uint8_t> partial = bytesOf({0.5f, 0.5f});
    // Two floats and one more byte make 9 bytes, which is no whole number of 8-byte stereo frames.
    partial.push_back(7);
    // Each FloatMono case has equal channels but a sample that 16 bits cannot give back: 0.1 is
    // 3276.8 steps, -0.0 would return as +0.0, and 1.0 would need step 32768.
    const Case cases[] = {
        {"16-bit mono", bytesOf({0, 0, step, step, -1, -1, 32767 * step, 32767 * step}),
         CompactEffect::Layout::Int16Mono, 4 * sizeof(int16_t)},
        {"mono between 16-bit steps", bytesOf({0.1f, 0.1f, 0.5f, 0.5f}),
         CompactEffect::Layout::FloatMono, 2 * sizeof(float)},
        {"mono with a negative zero", bytesOf({-0.0f, -0.0f, 0.5f, 0.5f}),
         CompactEffect::Layout::FloatMono, 2 * sizeof(float)},
        {"mono beyond full scale", bytesOf({1.0f, 1.0f}), CompactEffect::Layout::FloatMono,
         sizeof(float)},
        {"stereo", bytesOf({0.5f, 0.25f, 0, 0}), CompactEffect::Layout::Bytes, 4 * sizeof(float)},
        {"a partial frame", partial, CompactEffect::Layout::Bytes, partial.size()},
        {"nothing", {}, CompactEffect::Layout::Int16Mono, 0},
    };
    for (const Case& c : cases) {
        CompactEffect e = CompactEffect::pack(c.chunk.data(), c.chunk.size());
        EXPECT_EQ(e.layout(), c.layout) << c.what;
        EXPECT_EQ(e.bytes(), c.bytesKept) << c.what;
        EXPECT_EQ(e.expandedBytes(), c.chunk.size()) << c.what;
        EXPECT_EQ(expanded(e), c.chunk) << c.what;
    }
}

/// Every effect of the game, decoded as the game's player does (float stereo at 44.1 kHz),
/// keeps a quarter of the mixer's bytes and plays back the same bytes.
TEST(CompactEffect, EveryGameEffectKeepsAQuarterAndPlaysTheSame) {
    test::useDummyAudioDriver();
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024), 0) << Mix_GetError();
    int effects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::assetDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mp3" || name == "bg_music.mp3") continue;
        Mix_Chunk* chunk = Mix_LoadWAV(entry.path().c_str());
        ASSERT_TRUE(chunk) << name << ": " << Mix_GetError();
        CompactEffect e = CompactEffect::pack(chunk->abuf, chunk->alen);
        EXPECT_EQ(e.layout(), CompactEffect::Layout::Int16Mono) << name;
        // A stereo float frame takes 8 bytes and a 16-bit mono sample 2, hence the factor of four.
        EXPECT_EQ(e.bytes() * 4, size_t(chunk->alen)) << name;
        EXPECT_EQ(expanded(e), std::vector<uint8_t>(chunk->abuf, chunk->abuf + chunk->alen))
            << name;
        Mix_FreeChunk(chunk);
        ++effects;
    }
    // Keeps the test from passing when the folder holds few or no effects.
    EXPECT_GE(effects, 15);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

} // namespace
} // namespace ck
