#pragma once
#include "engine/particles/ParticleSystem.h"

#include <memory>

namespace ck {

/// The built-in snow: soft white flakes falling from a wide emitter, swaying gently, for ever.
/// Put it at the top edge (or above it); the emitter spans 1640 units across its centre.
class ParticleSnow : public ParticleSystem {
public:
    ParticleSnow();
    static std::unique_ptr<ParticleSnow> create() { return std::make_unique<ParticleSnow>(); }

    /// The flakes' mean falling speed in units a second (at least 1). The spread, the emission
    /// rate and the lifespan follow it, so the density on screen and the distance a flake
    /// falls (about 1500 units) stay the same at any speed.
    void setSpeed(float speed);
    float getSpeed() const { return config().speed; }

    /// Not done unless asked: runs the snow ahead by the longest life of a flake, in steps of
    /// a tenth of a second, so the flakes already fill their whole fall from the emitter
    /// down on the first frame instead of reaching the screen many seconds later. It draws on
    /// the shared random generator as the frames it stands for would; call it after setSpeed.
    /// About 330 steps at speed 50.
    void prewarm();

    /// The default configuration (speed 60).
    static ParticleConfig defaultConfig();
};

} // namespace ck
