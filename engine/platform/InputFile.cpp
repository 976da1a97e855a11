#include "engine/platform/InputFile.h"

#include "engine/platform/LogText.h"

#include <cstring>

namespace ck {

size_t inputFileCap(InputKind kind) {
    switch (kind) {
    case InputKind::Replay:
    case InputKind::Manifest:
        return size_t(256) << 10;
    case InputKind::Particles:
        return size_t(32) << 10;
    case InputKind::Effect:
        return size_t(512) << 10;
    case InputKind::Music:
        return size_t(8) << 20;
    case InputKind::Image:
        return size_t(32) << 20;
    case InputKind::Settings:
        return size_t(1) << 20;
    }
    return 0;
}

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
    case InputKind::Music:
        return "music";
    case InputKind::Image:
        return "image";
    case InputKind::Settings:
        return "settings";
    }
    return "file";
}

RegularFileRead readInputFile(const std::string& path, InputKind kind) {
    return readRegularFile(path, inputFileCap(kind));
}

std::string inputFileRefusal(const std::string& path, InputKind kind, const RegularFileRead& r) {
    // A missing file is named by the system's own words, as any other failed open.
    std::string why = r.status == RegularFileRead::Status::Missing && r.error
                          ? std::string(std::strerror(r.error))
                          : r.why(inputFileCap(kind));
    return std::string("cannot read ") + inputFileKindName(kind) + " '" + clipForLog(path) +
           "': " + why;
}

} // namespace ck
