#pragma once
#include <string>

/// The share's outcome on the desktop, shown in the game: a little "picture saved" badge pops
/// up over the running scene and fades away by itself; touches pass on to the scene.
namespace SavedNotice {
constexpr const char* kName = "savedNotice";
constexpr double kSeconds = 1.6;
/// `path` is where the picture went (traced; the log line is the host's).
void show(const std::string& path);
} // namespace SavedNotice
