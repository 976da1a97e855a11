#pragma once
#include "engine/render/CompositorOps.h"
#include "engine/render/PixelBox.h"
#include "engine/render/PixmanImages.h"

#include <vector>

namespace ck {

/// Draws a classified frame's commands into one part of the target: each worker thread has
/// one, with its own pixman images.
class BandDrawer {
public:
    /// The commands' pixels inside `clip` only: every pixel comes out as a draw of the whole
    /// frame would leave it, since sample points depend on the target pixel alone.
    void run(const std::vector<Op>& ops, const std::vector<Span>& spans, Texture& target,
             const PixelBox& clip);
    /// The solid premultiplied black of `alpha` over `clip`.
    void veil(Texture& target, uint16_t alpha, const PixelBox& clip);

    void beginFrame() { m_images.beginFrame(); }
    void endFrame() { m_images.endFrame(); }

private:
    void drawWithPixman(const Op& op, const std::vector<Span>& spans, pixman_image_t* dst,
                        const PixelBox& clip);
    void drawResampled(const Op& op, const std::vector<Span>& spans, Texture& target,
                       const PixelBox& clip);

    PixmanImages m_images;
};

} // namespace ck
