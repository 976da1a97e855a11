#pragma once
#include "engine/platform/RegularFile.h"

#include <cstddef>
#include <string>

namespace ck {

/// The kinds of file the game reads from outside, each with the most bytes it may take. Each
/// cap is ten times the largest real file of its kind (rounded up to a power of two), so a real
/// file never comes near it and a hostile one costs little.
enum class InputKind {
    Replay,    // tests/replays/level_2.txt, 17,027 bytes: 256 KiB
    Manifest,  // assets/manifest.json, 17,944 bytes: 256 KiB
    Particles, // assets/New_Event_Complete.plist, 2,540 bytes: 32 KiB
    Effect,    // assets/Microwave-.mp3, 42,788 bytes: 512 KiB (30 s of 128 kbit/s MP3 fit)
    Image,     // 32 MiB: the image bound of ImageHeader.h, where pixels, not bytes, decide
};
// Settings are read the same way (readRegularFile) by the store, under its own cap; music
// streams, so its size costs no memory.

/// The most bytes a file of this kind may have.
constexpr size_t inputFileCap(InputKind kind) {
    switch (kind) {
    case InputKind::Replay:
    case InputKind::Manifest:
        return size_t(256) << 10;
    case InputKind::Particles:
        return size_t(32) << 10;
    case InputKind::Effect:
        return size_t(512) << 10;
    case InputKind::Image:
        return size_t(32) << 20;
    }
    return 0;
}
/// How a line names the kind ("replay", "particle file").
const char* inputFileKindName(InputKind kind);

/// Reads a whole input file from disk: only a regular file (opened without blocking, so a FIFO
/// or a device at its name is refused at once, never waited on or streamed), and only if its
/// size is within the cap of its kind, checked before anything is read.
RegularFileRead readInputFile(const std::string& path, InputKind kind);

/// The one line that says why `path` was not read: "cannot read replay '/dev/zero': a device,
/// not a regular file". The path is clipped like any outside text.
std::string inputFileRefusal(const std::string& path, InputKind kind, const RegularFileRead& r);

} // namespace ck
