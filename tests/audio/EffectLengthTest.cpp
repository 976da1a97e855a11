// An effect is decoded whole into memory, so its length is checked first: a long file of low
// quality (an hour of speech in a few MB) would cost a gigabyte once decoded at the mixer's
// rate. The smallest such file is a WAV of 8-bit mono at 8 kHz.
#include "AudioTestSupport.h"

#include "engine/audio/EffectLength.h"
#include "engine/audio/SdlMixerAudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace ck {
namespace {

/// A WAV of `seconds` of silence, 8-bit mono at 8 kHz (8000 bytes a second).
void writeWav(const std::filesystem::path& path, int seconds) {
    const uint32_t rate = 8000, data = rate * uint32_t(seconds);
    auto u32 = [](std::ofstream& o, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            o.put(char(v >> (8 * i)));
    };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.put(char(v)), o.put(char(v >> 8)); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4), u32(o, 36 + data), o.write("WAVEfmt ", 8), u32(o, 16);
    u16(o, 1), u16(o, 1), u32(o, rate), u32(o, rate), u16(o, 1), u16(o, 8);
    o.write("data", 4), u32(o, data);
    std::string silence(data, char(0x80));
    o.write(silence.data(), std::streamsize(silence.size()));
}

class EffectLength : public ::testing::Test {
protected:
    void SetUp() override {
        test::useDummyAudioDriver();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(EffectLength, AnEffectLongerThanTheBoundIsRefusedWithOneLine) {
    test::TempFolder dir("effect-length");
    writeWav(dir.path() / "long.wav", int(kMaxEffectSeconds) + 10);
    writeWav(dir.path() / "short.wav", 2);
    SdlMixerAudio audio(dir.path().string());
    ASSERT_TRUE(audio.hasDevice());
    test::LogCapture log;
    EXPECT_EQ(audio.playEffect("long.wav"), 0u);
    EXPECT_EQ(audio.playEffect("long.wav"), 0u);
    EXPECT_EQ(log.count("[long.wav] lasts 40 s, longer than the 30 s"), 1) << "said once";
    EXPECT_GT(audio.playEffect("short.wav"), 0u);
    EXPECT_EQ(log.count("short.wav"), 0);
}

TEST_F(EffectLength, EveryEffectOfTheGameIsWithinTheBound) {
    SdlMixerAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    for (const auto& e : std::filesystem::directory_iterator(test::assetDir())) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".mp3" || name == "bg_music.mp3") continue;
        EXPECT_EQ(effectLengthRefusal(e.path().string()), "") << name;
    }
}

} // namespace
} // namespace ck
