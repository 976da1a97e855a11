/*
 * Turns each sound switch into a flag, a stored setting and an engine volume, in that order; the
 * flag is set first because the other two are taken from it.
 */
#include "app/SoundSwitches.h"

#include "app/GameState.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/SettingsStore.h"

using namespace ck;

namespace {

void storeBool(const char* key, bool v) {
    SettingsStore::instance().setBool(key, v);
    SettingsStore::instance().flush();
}

} // namespace

void setMusicStatus(float on) {
    isMusicOn = on != 0;
    storeBool("isMusicOn", isMusicOn);
    audio().setBackgroundMusicVolume(isMusicOn ? 0.3f : 0.0f);
}

void setSoundStatus(float on) {
    isSoundOn = on != 0;
    storeBool("isSoundOn", isSoundOn);
    audio().setEffectsVolume(isSoundOn ? 1.0f : 0.0f);
}
