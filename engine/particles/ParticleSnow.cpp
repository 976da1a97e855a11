#include "engine/particles/ParticleSnow.h"

#include <algorithm>
#include <cmath>

namespace ck {
namespace {

constexpr float kFallDistance = 1500; // reaches the bottom even from far above the top edge
constexpr float kFlakesPerUnitFallen = 0.25f;
constexpr float kDefaultSpeed = 60;
// Short against the sway's period (4 s), so a flake sways as it does on screen.
constexpr double kPrewarmStep = 0.1;

void applySpeed(ParticleConfig& c, float speed) {
    speed = std::max(1.0f, speed);
    c.speed = speed;
    c.speedVariance = speed * 0.25f;
    c.lifespan = kFallDistance / speed;
    c.lifespanVariance = c.lifespan * 0.1f;
    c.emissionRate = kFlakesPerUnitFallen * speed;
    c.maxParticles = int(kFlakesPerUnitFallen * kFallDistance * 1.25f);
}

} // namespace

ParticleConfig ParticleSnow::defaultConfig() {
    ParticleConfig c;
    c.duration = -1;
    c.angle = 270;
    c.angleVariance = 6;
    c.sourceVarianceX = 820;
    c.sourceVarianceY = 10;
    c.startSize = 11;
    c.startSizeVariance = 5;
    c.finishSize = -1;
    c.startColor[3] = 0.9f;
    c.startColorVariance[3] = 0.1f;
    c.finishColor[3] = 0.35f; // fades before it vanishes, so no flake pops out of sight
    c.swayAmplitude = 18;
    c.swayFrequency = 0.25f;
    c.shape = ParticleShape::Circle;
    applySpeed(c, kDefaultSpeed);
    return c;
}

ParticleSnow::ParticleSnow() {
    setConfig(defaultConfig());
    resetSystem();
}

void ParticleSnow::setSpeed(float speed) {
    ParticleConfig c = config();
    applySpeed(c, speed);
    setConfig(c);
}

void ParticleSnow::prewarm() {
    const double ahead = double(config().lifespan) + double(config().lifespanVariance);
    const int steps = int(std::ceil(ahead / kPrewarmStep));
    for (int i = 0; i < steps; ++i)
        frameUpdate(kPrewarmStep);
}

} // namespace ck
