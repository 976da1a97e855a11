#pragma once
#include "desktop/PresentMode.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace ck {

class Texture;

/// A rectangle of frame pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

/// Shows the CPU-drawn frames in a window.
class WindowPresenter {
public:
    /// The presenter for `mode`, with one log line saying which path it takes and why; null
    /// (with `error` set) when the window cannot be drawn into at all.
    static std::unique_ptr<WindowPresenter> create(SDL_Window* window, PresentMode mode,
                                                   std::string& error);
    virtual ~WindowPresenter() = default;

    /// The window's drawable size in pixels.
    virtual void outputSize(int& width, int& height) = 0;
    /// Shows `frame` stretched over the window. Only `changed` differs from the frame shown
    /// last, unless `whole` (the first frame, a resize, an exposed window).
    virtual void present(const Texture& frame, const std::vector<PixelRect>& changed,
                         bool whole) = 0;
    /// "software" or "accelerated".
    virtual const char* pathName() const = 0;
};

} // namespace ck
