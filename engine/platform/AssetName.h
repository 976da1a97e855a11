#pragma once
#include <string>
#include <string_view>

namespace ck {

/// Why `name` cannot name an asset, or empty when it can. An asset name is a relative path
/// inside the asset folder ("next.png", "ui/next.png"): never empty, never absolute, with no
/// ".." part and no NUL, so a name read from a file (a particle file's texture, a manifest
/// key) cannot reach outside the folder by its spelling.
std::string assetNameProblem(std::string_view name);

/// Empty when `path`, every link in it followed, still lies inside `folder` (its links followed
/// too), else why not. A path that does not resolve (missing, a link loop) passes: its reader
/// reports it as it finds it.
std::string linksLeaveFolder(const std::string& folder, const std::string& path);

/// Whether `path` lies inside `folder`, by spelling alone (`folder` with or without its '/').
bool spelledInside(const std::string& folder, const std::string& path);

} // namespace ck
