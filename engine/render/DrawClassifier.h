#pragma once
#include "engine/render/CompositorOps.h"
#include "engine/render/DrawClassifierBounds.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelBox.h"

#include <vector>

namespace ck {

/// Resolves a draw list once per frame into what the band drawers draw: for each command that
/// draws anything, its texture (tinted when tinted), blend, mask, the box it covers in the
/// target, which path draws it (a plain copy, pixman's transform, or our row sampler) and the
/// spans it is drawn in. Commands that draw nothing, or cannot be drawn (a non-finite
/// transform, the target's own texture), are left out, the latter logged once.
class DrawClassifier {
public:
    void classify(const DrawList& list, const Texture& target);

    /// In list order. The compositor may still move scalable ones onto a pre-scaled copy.
    std::vector<Op>& ops() { return m_ops; }
    const std::vector<Span>& spans() const { return m_spans; }
    /// Where each command of the list lands (empty when it draws nothing).
    const std::vector<PixelBox>& boxes() const { return m_boxes; }

private:
    bool drawable(const DrawCommand& cmd, const Texture& target);
    // The spans of `op` inside `inner` (for strips clipped to the quad, within its rows); returns
    // the box they cover.
    PixelBox addSpans(Op& op, const PixelBox& inner, bool strips, bool clipStrips,
                      const double (&quadX)[4], const double (&quadY)[4]);

    std::vector<Op> m_ops;
    std::vector<Span> m_spans;
    std::vector<PixelBox> m_boxes;
    bool m_warnedBadTransform = false;
    bool m_warnedSelfDraw = false;
};

} // namespace ck
