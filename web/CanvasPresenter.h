#pragma once
#include "desktop/WindowPresenter.h"

#include <memory>
#include <string>
#include <vector>

namespace ck::web {

/// Shows the frames on the page's canvas through WebGL of its own (web/library_canvas.js): each
/// changed rectangle goes up straight from the frame (WebGL 2 reads it where it lies; WebGL 1
/// takes the full-width rows around it), then one draw, with none of SDL's renderer's copying
/// and per-frame state in between. The pixels are those SDL's renderer shows.
class CanvasPresenter : public WindowPresenter {
public:
    /// The presenter, with one log line saying which WebGL it draws with; null (with one log
    /// line why) when the canvas has no WebGL, so SDL's renderer can take it.
    static std::unique_ptr<WindowPresenter> create();

    void outputSize(int& width, int& height) override;
    void present(const Texture& frame, const std::vector<PixelRect>& changed, bool whole) override;
    const char* pathName() const override { return "accelerated"; }

private:
    CanvasPresenter() = default;
    bool m_warned = false;
};

} // namespace ck::web
