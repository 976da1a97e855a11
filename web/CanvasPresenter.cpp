/*
 * Hands frames to the page's JavaScript, which draws them with WebGL. create() must open the
 * canvas before a presenter exists; then present() passes the frame's pixels and changed
 * rectangles across as plain pointers, and m_warned remembers the last result between frames.
 */
#include "web/CanvasPresenter.h"

#include "engine/platform/Log.h"
#include "engine/render/Texture.h"

#include <cstdint>

extern "C" {
// web/library_canvas.js
int ck_canvas_open();
void ck_canvas_output_size(int* width, int* height);
// `count` is in rectangles, not integers: two changed rectangles pass 2, and the page reads eight
// integers.
int ck_canvas_present(const uint32_t* pixels, int width, int height, const ck::PixelRect* rects,
                      int count, int whole);
}

namespace ck::web {
namespace {

constexpr const char* kTag = "WINDOW";

// The page reads a rectangle as four 32-bit integers: x, y, w, h.
static_assert(sizeof(PixelRect) == 4 * sizeof(int32_t) && alignof(PixelRect) == alignof(int32_t));

} // namespace

std::unique_ptr<WindowPresenter> CanvasPresenter::create() {
    // Zero and negative answers both end in null and differ only in the log line; a positive one
    // is the WebGL version.
    const int version = ck_canvas_open();
    if (version <= 0) {
        logMessage(LogLevel::Info, kTag,
                   version == 0 ? "the canvas has no WebGL of its own to draw with"
                                : "the canvas's WebGL could not be set up");
        return nullptr;
    }
    logf(LogLevel::Info, kTag, "presenting through WebGL %d on the canvas", version);
    return std::unique_ptr<WindowPresenter>(new CanvasPresenter());
}

void CanvasPresenter::outputSize(int& width, int& height) {
    ck_canvas_output_size(&width, &height);
}

void CanvasPresenter::present(const Texture& frame, const std::vector<PixelRect>& changed,
                              bool whole) {
    if (!frame.pixels() || frame.width() <= 0 || frame.height() <= 0) return;
    const bool shown = ck_canvas_present(frame.pixels(), frame.width(), frame.height(),
                                         changed.data(), int(changed.size()), whole ? 1 : 0) != 0;
    // The browser took the context away; it gives it back when it can.
    if (!shown && !m_warned)
        logMessage(LogLevel::Info, kTag, "the canvas's WebGL context is lost for now");
    // One line per loss: the results lost, lost, shown, lost log at the first and the fourth.
    m_warned = !shown;
}

} // namespace ck::web
