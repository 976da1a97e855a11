#pragma once
#include <string>

namespace ck {

/// Which way frames reach the window.
enum class PresentMode {
    Auto,       ///< the accelerated renderer, unless it rasterises on the CPU anyway
    Software,   ///< SDL's window surface: the frame's pixels copied into the window
    Accelerated ///< SDL's accelerated renderer (OpenGL or the like) with a streaming texture
};

/// "auto", "software" or "accelerated"; false (and `mode` untouched) for anything else.
bool parsePresentMode(const std::string& text, PresentMode& mode);
/// True for OpenGL renderer names of Mesa's CPU rasterisers (llvmpipe, softpipe, swrast): going
/// through them costs several times more than copying the pixels into the window.
bool isSoftwareRasteriser(const std::string& glRenderer);

} // namespace ck
