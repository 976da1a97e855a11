#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/PixelBox.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ck {

/// Draws a draw list into a framebuffer with pixman, in list order: bilinear filtering for
/// scaled or rotated quads, a plain copy path for whole-pixel translations, tint, opacity,
/// normal or additive blending. With more than one thread the frame is split into horizontal
/// bands drawn in parallel; the pixels are the same as with one thread.
///
/// Edges: a pure translation is rounded to the nearest pixel and copied; quarter turns and
/// mirrors copy every pixel exactly; an upright scaled quad covers the pixels whose centres lie
/// inside it (abutting quads meet without a seam); a rotated quad fades out over half a texel
/// past its edge. One draw at a time per compositor.
///
/// An upright scaled sprite drawn at the same place in two draws in a row is scaled once into a
/// copy kept for later draws, which then take the copy path with the same pixels.
class Compositor {
public:
    /// `threads` is clamped to 1..16 (with a log line when it had to be).
    explicit Compositor(int threads = 1);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    /// Restarts the worker pool with this many threads, the caller's included.
    void setThreads(int threads);
    int threads() const { return m_threads; }

    /// Composites every command over what `target` already holds. Commands without a texture,
    /// with an empty one, or with a non-finite transform are skipped (the last logged once).
    void draw(const DrawList& list, Framebuffer& target);
    /// Lays black of `opacity` (clamped to 1; nothing at 0 or below) over the whole of
    /// `target`: a fade's veil.
    void fillVeil(Framebuffer& target, double opacity);

    /// A whole frame: `clear`, the commands, then the veil of `veilOpacity` — redrawn only where
    /// it can differ from the frame the last `drawFrame` left in this same target (commands
    /// moved, appeared, went, changed image, opacity, tint, blend or colour; the veil; the
    /// target drawn into by anything else, another target or size: all of it). The pixels are
    /// those of a whole redraw. Returns the boxes redrawn; empty: nothing changed and the
    /// target was not touched.
    const std::vector<PixelBox>& drawFrame(const DrawList& list, Framebuffer& target, Color4B clear,
                                           double veilOpacity);
    /// `drawFrame` over several calls, so a frame's drawing can be spread over animation
    /// frames where there are no threads for its bands: `beginFrame` does what comes before the
    /// bands (false: nothing changed, the frame is done), then each `drawBands` draws bands of
    /// rows until `deadline` passes (one at least), true once the frame is whole; its boxes are
    /// then `frameDamage()`. The list is kept until then. The pixels are those of `drawFrame`.
    /// Any other draw, or `forgetFrame`, first finishes a frame begun.
    bool beginFrame(const DrawList& list, Framebuffer& target, Color4B clear, double veilOpacity);
    bool drawBands(std::chrono::steady_clock::time_point deadline);
    bool drawingFrame() const;
    const std::vector<PixelBox>& frameDamage() const;
    /// Bands a frame begun with `beginFrame` is cut into (fewer when it has fewer rows).
    static constexpr int kSliceBands = 24;

    /// The next `drawFrame` draws all of its frame.
    void forgetFrame();
    /// Checking: every `drawFrame` that redraws boxes also draws the whole frame aside and
    /// compares; each frame that differs is logged as an error and counted.
    void setDamageCheck(bool on);
    uint64_t damageCheckFailures() const;
    /// Bytes of upright scaled sprites kept scaled for the copy path (see `PrescaledImages`).
    size_t prescaledBytes() const;

private:
    struct State;
    void usePrescaled(const DrawList& list, const std::vector<PixelBox>& clips);
    void finishFrame();
    void checkAgainstWholeDraw(const Texture& drawn);
    int m_threads = 1;
    std::unique_ptr<State> m_state;
};

} // namespace ck
