/*
 * Matches mode words exactly, case included, and finds CPU rasterisers by substring, since a
 * renderer name usually carries more text around the driver's own name.
 */
#include "desktop/PresentMode.h"

#include <algorithm>
#include <cctype>

namespace ck {

bool parsePresentMode(const std::string& text, PresentMode& mode) {
    if (text == "auto")
        mode = PresentMode::Auto;
    else if (text == "software")
        mode = PresentMode::Software;
    else if (text == "accelerated")
        mode = PresentMode::Accelerated;
    else
        return false;
    return true;
}

bool isSoftwareRasteriser(const std::string& glRenderer) {
    std::string lower = glRenderer;
    // The lambda takes unsigned char because std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

} // namespace ck
