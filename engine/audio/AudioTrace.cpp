/*
 * Turns the players' sound calls into trace events, passing float levels through one rounding step
 * so that the written numbers are short and finite.
 */
#include "engine/audio/AudioTrace.h"

#include "engine/platform/Trace.h"

#include <cmath>

namespace ck {

double AudioTrace::number(float value) {
    if (!std::isfinite(value)) return 0.0;
    // Widened first: 0.7f is about 0.699999988 as a double, and rounding brings it to 0.7.
    return std::round(double(value) * 1e6) / 1e6;
}

void AudioTrace::effect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Trace::instance().event("sound", {{"file", file},
                                      {"loop", loop},
                                      {"pitch", number(pitch)},
                                      {"pan", number(pan)},
                                      {"gain", number(gain)}});
}

void AudioTrace::music(const std::string& file, bool loop) {
    Trace::instance().event("music", {{"file", file}, {"loop", loop}});
}

void AudioTrace::call(const char* name) {
    // The null value keeps the same two fields as in volume().
    Trace::instance().event("audio", {{"call", name}, {"value", nullptr}});
}

void AudioTrace::volume(const char* name, float value) {
    Trace::instance().event("audio", {{"call", name}, {"value", number(value)}});
}

} // namespace ck
