/*
 * Drives SdlMixerAudio against the real SDL_mixer on a dummy device and then asks the mixer
 * itself, through its global functions, what is playing, paused or how loud. The fixture starts
 * SDL before a test builds its engine and quits it after that engine, a local of the test, is
 * gone. Log and trace captures cover what the mixer cannot show: one line for each bad file, and
 * the same events as RecordingAudio for the same calls. One test stands outside the fixture
 * because it needs a driver that fails to open.
 */
#include "AudioTestSupport.h"

#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace ck {
namespace {

class SdlMixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::useDummyAudioDriver();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    // Finds the lowest busy channel by asking the mixer, or -1 when none is busy. Tests use it to
    // reach a channel's volume without assuming how playEffect's id relates to a channel number.
    static int firstPlayingChannel() {
        for (int ch = 0; ch < SdlMixerAudio::kChannels; ++ch)
            if (Mix_Playing(ch)) return ch;
        return -1;
    }
};

TEST_F(SdlMixerAudioTest, OpensAndPlaysEffectsFromTheAssets) {
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    // An argument of -1 only asks for the number of channels and changes nothing.
    EXPECT_EQ(Mix_AllocateChannels(-1), SdlMixerAudio::kChannels);

    // A looping effect keeps playing until stopped, so these checks wait for nothing.
    EXPECT_GT(audio.playEffect("Microwave-.mp3", true), 0u);
    EXPECT_GT(audio.playEffect("blender.mp3", true), 0u);
    // With -1 the mixer returns a count over all channels, not the state of one. Paused channels
    // still count as playing.
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio.pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 2);
    audio.resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

/// Effects are kept compact; the mixer's float stereo lives only while one sounds, once for all
/// the copies of it, and goes when they stop.
TEST_F(SdlMixerAudioTest, KeepsFloatStereoOnlyOfTheEffectsSounding) {
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    // Three copies sound, yet the float bytes below are four times the compact ones. A buffer for
    // each copy would make that twelve times.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(audio.playEffect("blender.mp3", true), 0u);
    const size_t blender = audio.soundingEffectBytes();
    EXPECT_GT(blender, 0u);
    EXPECT_EQ(audio.keptEffectBytes() * 4, blender) << "16-bit mono, a quarter of float stereo";
    EXPECT_GT(audio.playEffect("Microwave-.mp3", true), 0u);
    EXPECT_GT(audio.soundingEffectBytes(), blender);
    audio.pauseAllEffects();
    EXPECT_GT(audio.playEffect("cut.mp3"), 0u) << "paused effects keep theirs";
    // The two paused effects and the new one are all in both totals, so the ratio of four holds
    // only if pausing has not released their float buffers.
    EXPECT_EQ(audio.keptEffectBytes() * 4, audio.soundingEffectBytes());
    audio.stopAllEffects();
    EXPECT_EQ(audio.soundingEffectBytes(), 0u);
    // Stopping drops the float buffers but leaves the compact copies in memory.
    EXPECT_GT(audio.keptEffectBytes(), 0u);
}

TEST_F(SdlMixerAudioTest, PlaysAndPausesTheMusic) {
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("bg_music.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The mixer's scale runs to 128, so 0.5 becomes 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    audio.pauseBackgroundMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio.resumeBackgroundMusic();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    audio.playBackgroundMusic("bg_music.mp3", true); // the same track again: restarts, no reload
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio.end();
    EXPECT_FALSE(audio.hasDevice());
}

TEST_F(SdlMixerAudioTest, ChannelLevelIsEffectsVolumeTimesGain) {
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    audio.setEffectsVolume(0.5f);
    // The last argument is the gain.
    audio.playEffect("Microwave-.mp3", true, 1.0f, 0.0f, 0.5f);
    int ch = firstPlayingChannel();
    ASSERT_GE(ch, 0);
    // 0.5 effects volume * 0.5 gain * 128 = 32. Raising the effects volume to 1 gives 64 on the
    // same channel, so the gain is remembered while the effect sounds.
    EXPECT_EQ(Mix_Volume(ch, -1), 32);
    audio.setEffectsVolume(1.0f);
    EXPECT_EQ(Mix_Volume(ch, -1), 64) << "a sounding effect follows the effects volume";
    audio.setEffectsVolume(0.0f);
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
}

// The volume asked for, the one the engine reports afterwards, and the mixer's whole-number level
// for it.
struct VolumeCase {
    float requested;
    float kept;
    int mixer;
};

class SdlMixerAudioVolume : public SdlMixerAudioTest,
                            public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(SdlMixerAudioVolume, ClampsToUnitRange) {
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    audio.setBackgroundMusicVolume(GetParam().requested);
    audio.setEffectsVolume(GetParam().requested);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), GetParam().kept);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), GetParam().kept);
    EXPECT_EQ(Mix_VolumeMusic(-1), GetParam().mixer);
}

// 0.3 * 128 = 38.4 is cut to 38. Values outside 0 to 1 go to the nearer end. NaN compares false
// with everything, so a plain range check can let it through; here it must end as 0.
INSTANTIATE_TEST_SUITE_P(Levels, SdlMixerAudioVolume,
                         ::testing::Values(VolumeCase{0.3f, 0.3f, 38}, VolumeCase{1.0f, 1.0f, 128},
                                           VolumeCase{0.0f, 0.0f, 0}, VolumeCase{-1.0f, 0.0f, 0},
                                           VolumeCase{4.0f, 1.0f, 128}, VolumeCase{NAN, 0.0f, 0}));

TEST_F(SdlMixerAudioTest, MissingFileIsLoggedOnceAndPlaysNothing) {
    // Declared before the engine so that it also catches lines logged while the engine is built or
    // destroyed.
    test::LogCapture log;
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.playEffect("no such sound.mp3"), 0u);
    EXPECT_EQ(audio.playEffect("no such sound.mp3"), 0u);
    audio.playBackgroundMusic("no such music.mp3", true);
    audio.playBackgroundMusic("no such music.mp3", true);
    EXPECT_EQ(log.count("[no such sound.mp3] missing"), 1);
    EXPECT_EQ(log.count("[no such music.mp3] missing"), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_GT(audio.playEffect("Microwave-.mp3", true), 0u) << "still plays what exists";
}

TEST_F(SdlMixerAudioTest, UndecodableFileIsLoggedOnceAndPlaysNothing) {
    test::TempFolder folder("ck_sdl_mixer_audio_bad");
    const auto& dir = folder.path();
    std::ofstream(dir / "broken.mp3") << "this is not an mp3 at all, just words";
    test::LogCapture log;
    SdlMixerAudio audio(dir.string());
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.playEffect("broken.mp3"), 0u);
    EXPECT_EQ(audio.playEffect("broken.mp3"), 0u);
    audio.playBackgroundMusic("broken.mp3", true);
    // Effects and music share the record of names already reported: three failed requests, two as
    // an effect and one as music, leave one line.
    EXPECT_EQ(log.count("[broken.mp3] cannot be decoded"), 1)
        << "one line a name, whichever way it was asked for";
    EXPECT_EQ(audio.playEffect(""), 0u);
    EXPECT_EQ(log.count("empty file name"), 1);
}

TEST_F(SdlMixerAudioTest, IgnoresPitchWithADebugLine) {
    test::LogCapture log;
    SdlMixerAudio audio(test::assetDir());
    ASSERT_TRUE(audio.hasDevice());
    // The pitch is dropped but the effect still plays, so the id is not zero.
    EXPECT_GT(audio.playEffect("Microwave-.mp3", true, 1.5f), 0u);
    EXPECT_EQ(log.count("pitch 1.5 ignored"), 1);
}

TEST_F(SdlMixerAudioTest, TracesExactlyLikeTheRecorder) {
    // Takes the base class, so the recorder and the real engine get exactly the same calls.
    auto script = [](AudioEngine& a) {
        a.setBackgroundMusicVolume(0.3f);
        a.playBackgroundMusic("bg_music.mp3", true);
        a.playEffect("tap button.mp3");
        a.playEffect("Microwave-.mp3", true, 1.0f, 0.25f, 0.8f);
        a.pauseBackgroundMusic();
        a.resumeBackgroundMusic();
        a.pauseAllEffects();
        a.resumeAllEffects();
        a.setEffectsVolume(2.0f);
        a.stopAllEffects();
        a.end();
    };
    auto audioEvents = [] {
        std::vector<nlohmann::json> out;
        // Each event is copied because its "t" field is erased before comparing. Log events are
        // left out, so only the traced audio calls have to match.
        for (auto e : Trace::instance().events())
            if (e["ev"] != "log") {
                e.erase("t");
                out.push_back(e);
            }
        return out;
    };
    test::TraceCapture trace;
    {
        RecordingAudio recorder;
        script(recorder);
    }
    auto recorded = audioEvents();
    // The recorder's events must go first, or they would be counted again in the real engine's
    // run.
    Trace::instance().clearEvents();
    {
        SdlMixerAudio real;
        ASSERT_TRUE(real.hasDevice());
        script(real);
    }
    EXPECT_EQ(audioEvents(), recorded);
    // The script makes eleven calls and each leaves one event. The count also rules out two empty
    // lists passing as equal.
    EXPECT_EQ(recorded.size(), 11u);
}

// A plain test, because the fixture would start SDL on the dummy driver and a device would open
// after all.
TEST(SdlMixerAudioWithoutDevice, LogsOneLineAndStaysSilentButTraced) {
    setenv("SDL_AUDIODRIVER", "ck_no_such_driver", 1);
    test::LogCapture log;
    test::TraceCapture trace;
    {
        SdlMixerAudio audio(test::assetDir());
        EXPECT_FALSE(audio.hasDevice());
        EXPECT_EQ(audio.playEffect("tap button.mp3"), 0u);
        audio.playBackgroundMusic("bg_music.mp3", true);
        audio.setEffectsVolume(0.5f);
        // The volume is kept and reported even though there is no device to apply it to.
        EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.5f);
        audio.end();
    }
    // The environment belongs to the whole process, so the dummy driver is set again for the tests
    // that follow.
    test::useDummyAudioDriver();
    EXPECT_EQ(log.count("no audio device"), 1);
    EXPECT_EQ(log.count("playing silent"), 1);
    // The library's reason, never an empty one ("no audio device: ; playing silent").
    EXPECT_EQ(log.count("no audio device: ;"), 0);
    EXPECT_EQ(log.count("ck_no_such_driver"), 1);
    EXPECT_EQ(trace.events("sound").size(), 1u);
    EXPECT_EQ(trace.events("music").size(), 1u);
    // One event is the volume change and the other is end().
    EXPECT_EQ(trace.events("audio").size(), 2u);
    SDL_Quit();
}

TEST_F(SdlMixerAudioTest, CallsAfterEndAreSafe) {
    SdlMixerAudio audio(test::assetDir());
    audio.end();
    // The second end() finds the device already closed. The calls after it must return without a
    // device, and playEffect reports 0 as it does for a sound that did not start.
    audio.end();
    EXPECT_EQ(audio.playEffect("tap button.mp3"), 0u);
    audio.playBackgroundMusic("bg_music.mp3", true);
    audio.pauseAllEffects();
    audio.stopAllEffects();
    EXPECT_FALSE(audio.hasDevice());
}

} // namespace
} // namespace ck
