#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/PixelBox.h"

#include <cstddef>

namespace ck {

/// What one particle system may cost a frame, whatever its file says. The parser takes values
/// far beyond what any effect needs (10,000 particles, 100,000 a second, sizes of 10,000); the
/// caps here keep the work of a frame bounded instead: a drawn frame with the worst file costs
/// at most a few frames' worth of pixels more than one without it.
struct ParticleBudget {
    /// Live particles at most: ten times the 300 of the busiest real file
    /// (Complete_Particle.plist).
    static constexpr size_t kMostLiveParticles = 3000;
    /// Pixels drawn at most a frame, in whole frames: ten times the most a real file covers
    /// (flour.plist, 0.13 of a frame), rounded up to whole frames.
    static constexpr double kMostCoveredFrames = 2;

    /// The pixels of a `frameWidth` x `frameHeight` target the command's quad can touch: its
    /// bounding box clipped to the target (0 when it lies wholly outside).
    static double cover(const DrawCommand& command, int frameWidth, int frameHeight);
    /// Whether the command may change a pixel of `target`: its quad's bounding box, widened by
    /// the half texel a bilinear edge reaches and a pixel of rounding, meets the target.
    static bool reaches(const DrawCommand& command, const PixelBox& target);
};

} // namespace ck
