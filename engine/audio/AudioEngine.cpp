#include "engine/audio/AudioEngine.h"

#include "engine/audio/RecordingAudio.h"

namespace ck {
namespace {

std::unique_ptr<AudioEngine>& slot() {
    static std::unique_ptr<AudioEngine> engine = std::make_unique<RecordingAudio>();
    return engine;
}

} // namespace

AudioEngine& audio() {
    return *slot();
}

void setAudioEngine(std::unique_ptr<AudioEngine> engine) {
    // Never null: taking the player away puts a silent recorder back.
    slot() = engine ? std::move(engine) : std::make_unique<RecordingAudio>();
}

} // namespace ck
