#pragma once
#include <string>

namespace ck {

/// The trace lines every audio player writes, so the recording player and the real one leave
/// the same record: `sound` {file, loop, pitch, pan, gain}, `music` {file, loop} and
/// `audio` {call, value} (value is the volume set, or null for pauses, resumes and stops).
class AudioTrace {
public:
    static void effect(const std::string& file, bool loop, float pitch, float pan, float gain);
    static void music(const std::string& file, bool loop);
    static void call(const char* name);
    static void volume(const char* name, float value);

    /// A float as the trace shows it: rounded to six decimals, so 0.3f reads 0.3.
    static double number(float value);
};

} // namespace ck
