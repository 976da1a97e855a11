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
    /// Pixels the window shows and keeps, for drawing a `width` × `height` frame straight into;
    /// null when frames must be handed over to `present` (another size, format or row pitch, or
    /// another path). Valid until `forgetFrameTarget` or the next call, which may free it.
    virtual std::shared_ptr<Texture> frameTarget(int width, int height) {
        (void)width, (void)height;
        return nullptr;
    }
    /// The window's pixels are about to be replaced (resized, fullscreen switched): the next
    /// `frameTarget` is a new one even over the same memory.
    virtual void forgetFrameTarget() {}
    /// "software" or "accelerated".
    virtual const char* pathName() const = 0;
};

} // namespace ck
