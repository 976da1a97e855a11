#pragma once
#include <string>

/// The photo Level 5 saves and the end scene shows, in the writable directory.
std::string photoPath();

/// After a photo could not be written, the file at `path` is an earlier game's picture (or
/// nothing): it is removed, with a log line, so the end scene shows its empty frame instead.
void discardStalePhoto(const std::string& path);
