/*
 * Checks the audio engine that plays nothing and remembers what it was asked. One group of tests
 * makes a single call and reads the event it leaves in the shared Trace; the others query the
 * recorder's own state: its list of calls, counts, volumes and pause flags. The last test covers
 * the global slot behind audio() and setAudioEngine(), where a recorder stands in whenever no
 * engine is set. Trace and slot are shared by the whole process, so a test captures or resets them
 * before relying on them.
 */
#include "AudioTestSupport.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace ck {
namespace {

using nlohmann::json;

// One call on a recorder and the event it has to leave; the call is made through the AudioEngine
// interface, so default arguments are those of the base class.
struct TraceCase {
    const char* what;
    std::function<void(AudioEngine&)> call;
    // Numbers are compared as doubles, so 0.3 here does not equal a 0.3f merely widened to double
    // (about 0.300000012); the trace has to carry the short decimal.
    json expected; // the fields the one traced event must carry
};

class RecordingAudioTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(RecordingAudioTrace, WritesOneEventWithItsFields) {
    test::TraceCapture trace;
    // Building the recorder must not trace anything itself, or the count of one event below would
    // fail.
    RecordingAudio audio;
    GetParam().call(audio);
    std::vector<json> all;
    // Log lines land in the same trace and are skipped, so that a message does not count as a
    // second event.
    for (auto& e : Trace::instance().events())
        if (e["ev"] != "log") all.push_back(e);
    // An ASSERT, because all[0] is read next and an empty list must stop the test here.
    ASSERT_EQ(all.size(), 1u) << GetParam().what;
    // Only the listed fields are compared, so an event may carry more than a case names: "looping
    // effect" leaves pitch out.
    for (auto& [key, value] : GetParam().expected.items())
        EXPECT_EQ(all[0][key], value) << GetParam().what << ": field " << key;
}

// Stands for the value of a call that has no argument. Reading a missing key of a non-const json
// yields null, so the check holds for a null field and for an absent one.
const json kNull = nullptr;

// The event carries the volume after clamping, not the one requested: 7.0 is traced as 1.0.
INSTANTIATE_TEST_SUITE_P(
    EveryCall, RecordingAudioTrace,
    ::testing::Values(
        TraceCase{"effect",
                  [](AudioEngine& a) { a.playEffect("tap button.mp3"); },
                  {{"ev", "sound"},
                   {"file", "tap button.mp3"},
                   {"loop", false},
                   {"pitch", 1.0},
                   {"pan", 0.0},
                   {"gain", 1.0}}},
        TraceCase{"looping effect",
                  [](AudioEngine& a) { a.playEffect("Microwave-.mp3", true, 1.0f, -0.5f, 0.3f); },
                  {{"ev", "sound"},
                   {"file", "Microwave-.mp3"},
                   {"loop", true},
                   {"pan", -0.5},
                   {"gain", 0.3}}},
        TraceCase{"music",
                  [](AudioEngine& a) { a.playBackgroundMusic("bg_music.mp3", true); },
                  {{"ev", "music"}, {"file", "bg_music.mp3"}, {"loop", true}}},
        TraceCase{"music once",
                  [](AudioEngine& a) { a.playBackgroundMusic("title.mp3", false); },
                  {{"ev", "music"}, {"file", "title.mp3"}, {"loop", false}}},
        TraceCase{"music volume",
                  [](AudioEngine& a) { a.setBackgroundMusicVolume(0.3f); },
                  {{"ev", "audio"}, {"call", "setBackgroundMusicVolume"}, {"value", 0.3}}},
        TraceCase{"effects volume",
                  [](AudioEngine& a) { a.setEffectsVolume(0.0f); },
                  {{"ev", "audio"}, {"call", "setEffectsVolume"}, {"value", 0.0}}},
        TraceCase{"volume over 1",
                  [](AudioEngine& a) { a.setEffectsVolume(7.0f); },
                  {{"ev", "audio"}, {"call", "setEffectsVolume"}, {"value", 1.0}}},
        TraceCase{"pause music",
                  [](AudioEngine& a) { a.pauseBackgroundMusic(); },
                  {{"ev", "audio"}, {"call", "pauseBackgroundMusic"}, {"value", kNull}}},
        TraceCase{"resume music",
                  [](AudioEngine& a) { a.resumeBackgroundMusic(); },
                  {{"ev", "audio"}, {"call", "resumeBackgroundMusic"}}},
        TraceCase{"pause effects",
                  [](AudioEngine& a) { a.pauseAllEffects(); },
                  {{"ev", "audio"}, {"call", "pauseAllEffects"}}},
        TraceCase{"resume effects",
                  [](AudioEngine& a) { a.resumeAllEffects(); },
                  {{"ev", "audio"}, {"call", "resumeAllEffects"}}},
        TraceCase{"stop effects",
                  [](AudioEngine& a) { a.stopAllEffects(); },
                  {{"ev", "audio"}, {"call", "stopAllEffects"}}},
        TraceCase{"end", [](AudioEngine& a) { a.end(); }, {{"ev", "audio"}, {"call", "end"}}}),
    [](const ::testing::TestParamInfo<TraceCase>& info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores and must be unique within the
        // suite, so "volume over 1" becomes "volume_over_1".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(RecordingAudio, KeepsWhatItWasAskedInOrder) {
    RecordingAudio audio;
    audio.playBackgroundMusic("bg_music.mp3", true);
    audio.setBackgroundMusicVolume(0.3f);
    // Handles count up from 1, which leaves 0 free to mean that nothing was played.
    EXPECT_EQ(audio.playEffect("tap button.mp3"), 1u);
    EXPECT_EQ(audio.playEffect("Microwave-.mp3", true), 2u);
    audio.playEffect("tap button.mp3");
    audio.pauseAllEffects();

    // Each call is kept as one line of text: the method, then its argument, then "loop" only when
    // looping was asked for.
    EXPECT_EQ(audio.calls(),
              (std::vector<std::string>{"playBackgroundMusic bg_music.mp3 loop",
                                        "setBackgroundMusicVolume 0.3", "playEffect tap button.mp3",
                                        "playEffect Microwave-.mp3 loop",
                                        "playEffect tap button.mp3", "pauseAllEffects"}));
    EXPECT_EQ(audio.lastMusic(), "bg_music.mp3");
    EXPECT_TRUE(audio.musicLooping());
    EXPECT_EQ(audio.musicPlayCount(), 1);
    EXPECT_EQ(audio.effectCount("tap button.mp3"), 2);
    EXPECT_EQ(audio.effectCount("cut.mp3"), 0);
    EXPECT_EQ(audio.lastEffect(), "tap button.mp3");
    // The two taps were one-shots, so they raise the effect count but are not listed among the
    // loops.
    EXPECT_EQ(audio.loopingEffects(), std::vector<std::string>{"Microwave-.mp3"});
    EXPECT_TRUE(audio.effectsPaused());
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.3f);

    // Stopping ends the loops and also lifts the pause; otherwise the recorder would report paused
    // effects when there are none left.
    audio.stopAllEffects();
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_FALSE(audio.effectsPaused());
    audio.clear();
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_EQ(audio.lastMusic(), "");
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.3f) << "clear keeps the volumes";
}

TEST(RecordingAudio, PausesAndEndAreRemembered) {
    RecordingAudio audio;
    EXPECT_FALSE(audio.musicPaused());
    audio.pauseBackgroundMusic();
    EXPECT_TRUE(audio.musicPaused());
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.musicPaused());
    audio.pauseBackgroundMusic();
    // The music is paused again first, so that the check after it shows the new start lifting the
    // pause.
    audio.playBackgroundMusic("bg_music.mp3", true);
    EXPECT_FALSE(audio.musicPaused()) << "playing again starts the music";
    EXPECT_FALSE(audio.ended());
    audio.end();
    EXPECT_TRUE(audio.ended());
}

struct VolumeCase {
    float requested;
    float kept;
};

class RecordingAudioVolume : public ::testing::TestWithParam<VolumeCase> {};

// Both setters get the same request, since music and effects volume have to follow one rule.
TEST_P(RecordingAudioVolume, ClampsToUnitRange) {
    RecordingAudio audio;
    audio.setBackgroundMusicVolume(GetParam().requested);
    audio.setEffectsVolume(GetParam().requested);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), GetParam().kept);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), GetParam().kept);
}

// NaN needs a rule of its own: each comparison with it is false, so a plain clamp would let it
// through. It counts as 0, while infinity clamps to 1 like any value that is too large.
INSTANTIATE_TEST_SUITE_P(Levels, RecordingAudioVolume,
                         ::testing::Values(VolumeCase{0.5f, 0.5f}, VolumeCase{0.0f, 0.0f},
                                           VolumeCase{1.0f, 1.0f}, VolumeCase{-0.2f, 0.0f},
                                           VolumeCase{1.5f, 1.0f}, VolumeCase{NAN, 0.0f},
                                           VolumeCase{INFINITY, 1.0f}));

TEST(RecordingAudio, StartsAtFullVolume) {
    RecordingAudio audio;
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
}

// An empty name returns the handle 0 and is not added to the effects, so counts and lastEffect()
// are not disturbed by it.
TEST(RecordingAudio, EmptyNameIsLoggedAndPlaysNothing) {
    test::LogCapture log;
    RecordingAudio audio;
    EXPECT_EQ(audio.playEffect(""), 0u);
    EXPECT_EQ(log.count("empty file name"), 1);
    EXPECT_TRUE(audio.effects().empty());
}

TEST(RecordingAudio, WithAnAssetRootReportsMissingNamesOnce) {
    test::TempFolder folder("ck_recording_audio_root");
    const auto& dir = folder.path();
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // recorder looks for it. One byte is enough, because the recorder checks for the name and does
    // not decode.
    std::ofstream(dir / "here.mp3") << "x";
    test::LogCapture log;
    RecordingAudio audio;
    audio.setAssetRoot(dir.string());
    audio.playEffect("here.mp3");
    audio.playEffect("gone.mp3");
    audio.playEffect("gone.mp3");
    // Music goes through the same check as effects, and a different name gets a line of its own.
    audio.playBackgroundMusic("gone music.mp3", true);
    EXPECT_EQ(log.count("[here.mp3]"), 0);
    EXPECT_EQ(log.count("[gone.mp3] missing"), 1);
    EXPECT_EQ(log.count("[gone music.mp3] missing"), 1);
    EXPECT_EQ(audio.effectCount("gone.mp3"), 2) << "still recorded, as the game asked";
}

TEST(AudioEngineSlot, DefaultsToARecorderAndNeverGoesNull) {
    // An earlier test may have left an engine in the slot; passing null puts the default recorder
    // back.
    setAudioEngine(nullptr);
    ASSERT_NE(dynamic_cast<RecordingAudio*>(&audio()), nullptr);

    auto mine = std::make_unique<RecordingAudio>();
    // Taken before the move, which empties mine. It is used only while the slot holds that engine,
    // so not after the next setAudioEngine().
    RecordingAudio* raw = mine.get();
    setAudioEngine(std::move(mine));
    audio().playEffect("cut.mp3");
    EXPECT_EQ(&audio(), raw);
    EXPECT_EQ(raw->effectCount("cut.mp3"), 1);

    setAudioEngine(nullptr);
    auto* fresh = dynamic_cast<RecordingAudio*>(&audio());
    ASSERT_NE(fresh, nullptr);
    // An empty call list shows that this is a new recorder and not the one that was asked for
    // cut.mp3.
    EXPECT_TRUE(fresh->calls().empty());
}

} // namespace
} // namespace ck
