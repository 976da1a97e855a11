#pragma once
#include <string>

/// The share's outcome on the desktop, shown in the game: a little "picture saved" badge, the
/// saved picture in its frame, pops up over the running scene and fades away by itself;
/// touches pass on to the scene.
namespace SavedNotice {
constexpr const char* kName = "savedNotice";
/// The saved picture's sprite in the badge (absent when the file cannot be read).
constexpr const char* kPhotoName = "savedPhoto";
constexpr double kSeconds = 1.6;
/// `path` is where the picture went (traced; the log line is the host's).
void show(const std::string& path);
} // namespace SavedNotice
