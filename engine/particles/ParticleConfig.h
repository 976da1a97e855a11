#pragma once
#include <array>
#include <string>
#include <vector>

namespace ck {

/// The built-in particle images, drawn in code (white, shaped by alpha).
enum class ParticleShape { Circle, Square, Star };

/// Everything a gravity emitter needs, as read from a particle file.
///
/// File format: an XML property list, `<plist><dict>` holding `<key>name</key>` followed by one
/// value element: `<real>`, `<integer>`, `<string>`, `<true/>` or `<false/>`. Number keys take
/// `<real>` or `<integer>`; maxParticles takes an `<integer>` (or a whole `<real>`). Unknown
/// keys, duplicate keys, wrong value types and out-of-range values are errors. Every key is
/// optional; the defaults are below. "(+Variance)" means a second key, the name followed by
/// "Variance" (startColorRedVariance, ...), the half-width of a uniform random spread around the
/// base value (0 = none, never negative).
///
// clang-format off
/// | key                                   | type | default | meaning                             |
/// |---------------------------------------|------|---------|-------------------------------------|
/// | maxParticles                          | int  | 100     | live at most, 0..10000 (3000 kept)  |
/// | duration                              | num  | -1      | seconds of emission; < 0 = endless  |
/// | emissionRate                          | num  | 0       | a second; 0 = maxParticles/lifespan |
/// | particleLifespan (+Variance)          | num  | 1       | seconds a particle lives, >= 0      |
/// | angle (+Variance)                     | num  | 90      | degrees ccw from +x: 270 = down     |
/// | speed (+Variance)                     | num  | 100     | units a second along the angle      |
/// | gravityx, gravityy                    | num  | 0, 0    | acceleration, units/s^2, y up       |
/// | radialAcceleration (+Variance)        | num  | 0       | away from the centre; < 0 pulls in  |
/// | tangentialAcceleration (+Variance)    | num  | 0       | across the radius, anticlockwise    |
/// | sourcePositionVariancex, ...y         | num  | 0, 0    | emitter half-width, half-height     |
/// | startParticleSize (+Variance)         | num  | 16      | diameter in units at birth          |
/// | finishParticleSize (+Variance)        | num  | -1      | diameter at death; -1 = start size  |
/// | rotationStart (+Variance)             | num  | 0       | degrees clockwise on screen, birth  |
/// | rotationEnd (+Variance)               | num  | 0       | degrees clockwise at death          |
/// | startColorRed/Green/Blue/Alpha (+V.)  | num  | 1       | colour at birth, 0..1 a channel     |
/// | finishColorRed/Green/Blue/Alpha (+V.) | num  | 1       | colour at death, 0..1 a channel     |
/// | swayAmplitude                         | num  | 0       | side-to-side speed, units a second  |
/// | swayFrequency                         | num  | 0       | sway cycles a second                |
/// | blendAdditive                         | bool | false   | add light instead of painting over  |
/// | textureShape                          | str  | circle  | "circle" soft dot, "square", "star" |
/// | textureFileName                       | str  | ""      | asset image (a name in the folder)  |
/// | colorPalette                          | str  | ""      | "#RRGGBB ..." (1 to 16): see below  |
// clang-format on
///
/// With a colour palette, each particle takes one of its colours at birth (all equally likely)
/// and keeps it for its whole life: the start and finish red, green and blue are not used;
/// alpha still runs from the start to the finish alpha.
///
/// Variances never push a colour outside 0..1, a size below 0 or a lifespan below 0. However
/// large the values, a system keeps at most `ParticleBudget::kMostLiveParticles` live and draws
/// at most `kMostCoveredFrames` frames of pixels a frame (ParticleBudget.h).
struct ParticleConfig {
    int maxParticles = 100;
    float duration = -1;
    float emissionRate = 0;
    float lifespan = 1, lifespanVariance = 0;
    float angle = 90, angleVariance = 0;
    float speed = 100, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float startSize = 16, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;
    float startColor[4] = {1, 1, 1, 1};
    float startColorVariance[4] = {0, 0, 0, 0};
    float finishColor[4] = {1, 1, 1, 1};
    float finishColorVariance[4] = {0, 0, 0, 0};
    float swayAmplitude = 0, swayFrequency = 0;
    bool blendAdditive = false;
    ParticleShape shape = ParticleShape::Circle;
    std::string textureFileName;
    /// Red, green, blue in 0..1; empty: colours from the start and finish values.
    std::vector<std::array<float, 3>> palette;

    /// Particles a second: `emissionRate`, or maxParticles / lifespan when that is 0.
    float effectiveEmissionRate() const;

    /// Reads a particle file's text into `out` (starting from the defaults). On failure returns
    /// false and sets `error` to "line N: problem"; `out` is then left at the defaults.
    static bool parse(const std::string& xmlText, ParticleConfig& out, std::string& error);
};

} // namespace ck
