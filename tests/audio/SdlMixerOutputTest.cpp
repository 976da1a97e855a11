// What the real player sends to the device: SDL's disk driver writes it into a file.
#include "AudioTestSupport.h"

#include "engine/audio/EffectVoices.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/SdlMixerAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace ck {
namespace {

// Points SDL at its disk driver and a file in a temporary folder. Both variables must be set
// before SDL_Init, and they are put back after SDL_Quit so that later tests get the dummy driver
// again.
class SdlMixerOutput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_Quit();
        test::useDummyAudioDriver();
        unsetenv("SDL_DISKAUDIOFILE");
    }
    /// The samples written, as the mix's float stereo.
    std::vector<float> written() const {
        std::ifstream in(m_file, std::ios::binary);
        std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
        // Whole samples only: the division drops a last float that was cut short. The bytes are
        // copied into a float vector so that the values are properly aligned.
        std::vector<float> out(bytes.size() / sizeof(float));
        std::copy(bytes.begin(), bytes.begin() + long(out.size() * sizeof(float)),
                  reinterpret_cast<char*>(out.data()));
        return out;
    }

    // Declared before m_file, whose initializer uses it. The folder outlives TearDown, so SDL has
    // let go of the file by the time it is removed.
    test::TempFolder m_dir{"ck-mix-output"};
    std::string m_file = (m_dir.path() / "out.raw").string();
};

// The inner block ends the player before the file is read, so the device is closed and its output
// is complete.
TEST_F(SdlMixerOutput, ManyLoudEffectsAtOnceStayUnderTheCeiling) {
    {
        SdlMixerAudio audio(test::assetDir());
        ASSERT_TRUE(audio.hasDevice());
        audio.setBackgroundMusicVolume(0.3f);
        audio.playBackgroundMusic("bg_music.mp3", true);
        // Each alone peaks near full scale; together they would reach several times it.
        for (const char* file : {"blender.mp3", "Microwave-.mp3", "cheer.mp3", "particle1.mp3",
                                 "Kids Cheering Sound Effect.mp3", "egg break.mp3", "cut.mp3"})
            audio.playEffect(file);
        SDL_Delay(400); // the disk driver writes in real time
        audio.end();
    }
    std::vector<float> out = written();
    // Two floats a frame: a tenth of a second is 8820 of them. Without this an empty file would
    // pass the ceiling check.
    ASSERT_GT(out.size(), 2u * 44100 / 10) << "a tenth of a second at least";
    float peak = 0;
    for (float x : out)
        peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, Limiter::Settings{}.ceiling + 1e-6f);
    EXPECT_GT(peak, 0.5f) << "the effects were heard";
}

// The copies loop, so none ends by itself and the count depends on the cap alone. Six requests
// leave kCopiesPerEffect copies, and the other file adds one. The count is taken before end(),
// which stops them.
TEST_F(SdlMixerOutput, RepeatsOfOneEffectKeepToTheCap) {
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(audio.playEffect("blender.mp3", true), 0u) << "every call plays";
    audio.playEffect("Microwave-.mp3", true);
    EXPECT_EQ(Mix_Playing(-1), EffectVoices::kCopiesPerEffect + 1);
    audio.end();
}

} // namespace
} // namespace ck
