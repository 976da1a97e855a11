/*
 * Ties each kind of input file to its byte cap and its name in messages, so a read and the refusal
 * built from its result use the same limit.
 */
#include "engine/platform/InputFile.h"

#include "engine/platform/LogText.h"

#include <cstring>

namespace ck {

const char* inputFileKindName(InputKind kind) {
    switch (kind) {
    case InputKind::Replay:
        return "replay";
    case InputKind::Manifest:
        return "manifest";
    case InputKind::Particles:
        return "particle file";
    case InputKind::Effect:
        return "sound effect";
    case InputKind::Image:
        return "image";
    }
    // Reached only by a value outside the enum, for which inputFileCap gives 0.
    return "file";
}

RegularFileRead readInputFile(const std::string& path, InputKind kind) {
    return readRegularFile(path, inputFileCap(kind));
}

// Pass the kind used for the read: `r` does not hold the cap, so a 300000-byte replay reads
// "300000 bytes, more than the 262144 allowed".
std::string inputFileRefusal(const std::string& path, InputKind kind, const RegularFileRead& r) {
    // A missing file is named by the system's own words, as any other failed open.
    std::string why = r.status == RegularFileRead::Status::Missing && r.error
                          ? std::string(std::strerror(r.error))
                          : r.why(inputFileCap(kind));
    return std::string("cannot read ") + inputFileKindName(kind) + " '" + clipForLog(path) +
           "': " + why;
}

} // namespace ck
