/*
 * Stands in for a player by keeping only state: each playback call goes to the trace, is added as
 * a line to the call list, and then updates the flags and lists that tests read back. Volumes are
 * clamped first, so trace, record and getter agree on the value kept. File names are checked only
 * to log problems; a name that fails is still recorded as played.
 */
#include "engine/audio/RecordingAudio.h"

#include "engine/audio/AudioLevels.h"
#include "engine/audio/AudioTrace.h"
#include "engine/platform/AssetName.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace ck {
namespace {

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", AudioTrace::number(v));
    return buf;
}

} // namespace

// Every call counts as a play, even for the track already set, and a new play lifts an earlier
// pause.
void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    AudioTrace::music(file, loop);
    record("playBackgroundMusic " + file + (loop ? " loop" : ""));
    checkFile(file);
    m_music = file;
    m_musicLoop = loop;
    m_musicPaused = false;
    ++m_musicPlays;
}

void RecordingAudio::pauseBackgroundMusic() {
    AudioTrace::call("pauseBackgroundMusic");
    record("pauseBackgroundMusic");
    m_musicPaused = true;
}

void RecordingAudio::resumeBackgroundMusic() {
    AudioTrace::call("resumeBackgroundMusic");
    record("resumeBackgroundMusic");
    m_musicPaused = false;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    m_musicVolume = AudioLevels::clampVolume(volume, "setBackgroundMusicVolume");
    AudioTrace::volume("setBackgroundMusicVolume", m_musicVolume);
    record("setBackgroundMusicVolume " + number(m_musicVolume));
}

// Ids start at 1, so 0 can mean that nothing plays. An empty name leaves its line in the call list
// but no entry among the effects. The trace gets pan and gain as passed, while the stored effect
// holds them clamped.
unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    AudioTrace::effect(file, loop, pitch, pan, gain);
    record("playEffect " + file + (loop ? " loop" : ""));
    if (file.empty()) {
        logf(LogLevel::Warning, "AUDIO", "playEffect: empty file name; nothing plays");
        return 0;
    }
    checkFile(file);
    float kept = AudioLevels::clampVolume(gain, "gain");
    m_effects.push_back({file, loop, pitch, AudioLevels::clampPan(pan), kept, ++m_nextId});
    // One entry for each start: the same file looped twice is listed twice.
    if (loop) m_looping.push_back(file);
    return m_nextId;
}

// Clears the pause as well, since no effect is left to be paused. The history of effects played
// stays, so effectCount still includes the stopped ones.
void RecordingAudio::stopAllEffects() {
    AudioTrace::call("stopAllEffects");
    record("stopAllEffects");
    m_looping.clear();
    m_effectsPaused = false;
}

void RecordingAudio::pauseAllEffects() {
    AudioTrace::call("pauseAllEffects");
    record("pauseAllEffects");
    m_effectsPaused = true;
}

void RecordingAudio::resumeAllEffects() {
    AudioTrace::call("resumeAllEffects");
    record("resumeAllEffects");
    m_effectsPaused = false;
}

void RecordingAudio::setEffectsVolume(float volume) {
    m_effectsVolume = AudioLevels::clampVolume(volume, "setEffectsVolume");
    AudioTrace::volume("setEffectsVolume", m_effectsVolume);
    record("setEffectsVolume " + number(m_effectsVolume));
}

// Only marks the end: calls made afterwards are still recorded, and the music fields keep their
// last values.
void RecordingAudio::end() {
    AudioTrace::call("end");
    record("end");
    m_looping.clear();
    m_ended = true;
}

int RecordingAudio::effectCount(const std::string& file) const {
    return int(std::count_if(m_effects.begin(), m_effects.end(),
                             [&](const Effect& e) { return e.file == file; }));
}

std::string RecordingAudio::lastEffect() const {
    return m_effects.empty() ? std::string() : m_effects.back().file;
}

std::vector<std::string> RecordingAudio::loopingEffects() const {
    return m_looping;
}

// The id counter is not reset, so effects played after a clear never reuse an earlier id. The
// asset root and the names already reported stay too, so a bad name is not logged a second time.
void RecordingAudio::clear() {
    m_calls.clear();
    m_effects.clear();
    m_looping.clear();
    m_music.clear();
    m_musicLoop = false;
    m_musicPlays = 0;
    m_musicPaused = false;
    m_effectsPaused = false;
    m_ended = false;
}

// Only names with a problem are remembered, so a good one is looked up again at each play and is
// reported if its file has since gone.
void RecordingAudio::checkFile(const std::string& file) {
    if (m_assetRoot.empty() || file.empty() || m_reported.count(file)) return;
    std::filesystem::path path = std::filesystem::path(m_assetRoot) / file;
    // A sound is a name inside the assets folder, as a picture is.
    std::string refused = assetNameProblem(file);
    // Links are followed only for a name that is acceptable in itself, and the first reason found
    // is the one logged.
    if (refused.empty()) refused = linksLeaveFolder(m_assetRoot, path.string());
    if (!refused.empty()) {
        m_reported.insert(file);
        logf(LogLevel::Error, "AUDIO", "[%s] refused: %s", clipForLog(file).c_str(),
             refused.c_str());
        return;
    }
    if (AssetSource::instance().exists(path.string())) return;
    m_reported.insert(file);
    const std::string why = AssetSource::instance().whyNotThere(path.string());
    // A file that is there but cannot be used gets its own reason instead of being called missing.
    if (why == "missing")
        logf(LogLevel::Error, "AUDIO", "[%s] missing: %s is not a file", clipForLog(file).c_str(),
             pathForLog(path.string()).c_str());
    else
        logf(LogLevel::Error, "AUDIO", "[%s] %s (%s)", clipForLog(file).c_str(), why.c_str(),
             pathForLog(path.string()).c_str());
}

} // namespace ck
