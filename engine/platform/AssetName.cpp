/*
 * Checks asset names by spelling alone, and paths by where their links lead on disk. The checks
 * that return text give an empty string for no objection, otherwise a reason ready for a log line.
 */
#include "engine/platform/AssetName.h"

#include "engine/platform/LogText.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace ck {

std::string assetNameProblem(std::string_view name) {
    if (name.empty()) return "an empty name";
    if (name.find('\0') != std::string_view::npos) return "a name with a NUL byte";
    if (name.front() == '/') return "an absolute name, not one inside the assets folder";
    size_t start = 0;
    // Compares whole parts, so "ui/../a" is refused but "a..b" passes. The last part sets start
    // past the size, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..")
            return "a name with a '..' part, which would leave the assets folder";
        start = end + 1;
    }
    return {};
}

namespace {

std::string resolved(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence std::free.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

} // namespace

bool spelledInside(const std::string& folder, const std::string& path) {
    if (folder.empty()) return false;
    // The closing slash keeps "/assets2/a" from counting as inside "/assets".
    std::string prefix = folder.back() == '/' ? folder : folder + '/';
    return path.compare(0, prefix.size(), prefix) == 0;
}

std::string linksLeaveFolder(const std::string& folder, const std::string& path) {
    std::string real = resolved(path);
    if (real.empty()) return {};
    std::string realFolder = resolved(folder);
    if (realFolder.empty()) return {};
    if (real == realFolder || spelledInside(realFolder, real)) return {};
    return "a link leads out of the assets folder (to " + clipForLog(real) + ")";
}

} // namespace ck
