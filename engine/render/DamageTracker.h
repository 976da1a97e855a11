#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/PixelBox.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ck {

/// Remembers the frame last drawn into a target and tells which boxes of the next one can
/// differ from it: where a command moved, appeared, went or changed its image, opacity, tint,
/// blend or colour. Everything when the clear colour, the veil, the target or anything drawn
/// into the target since has changed.
class DamageTracker {
public:
    /// The boxes of `target` to redraw for `list`, whose commands land in `boxes` (one per
    /// command, empty when it draws nothing): merged, within the target; empty when nothing
    /// changed.
    const std::vector<PixelBox>& changes(const DrawList& list, const std::vector<PixelBox>& boxes,
                                         const Texture& target, uint32_t clearColour,
                                         uint16_t veilAlpha);
    /// `list` is what `target` now shows.
    void remember(const DrawList& list, const std::vector<PixelBox>& boxes,
                  std::shared_ptr<Texture> target, uint32_t clearColour, uint16_t veilAlpha);
    /// The next `changes` is the whole target.
    void forget() { m_last = {}; }

private:
    // The frame left in its target. The list keeps its textures alive, so no texture seen there
    // can be replaced by another at its address.
    struct Remembered {
        std::shared_ptr<Texture> target;
        uint64_t targetRevision = 0;
        DrawList list;
        std::vector<uint64_t> revisions;
        std::vector<PixelBox> boxes;
        uint32_t clearColour = 0;
        uint16_t veilAlpha = 0;
    };
    Remembered m_last;
    std::vector<PixelBox> m_damage;
};

} // namespace ck
