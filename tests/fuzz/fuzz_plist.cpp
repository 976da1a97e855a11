// Particle files ship with the game but are plain text anyone can edit: a bad one must only
// cost its effect, never the game, and a good one must never feed NaN or infinity to the
// emitter.
#include "engine/core/Director.h"
#include "engine/particles/ParticleBudget.h"
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A single plain function to hand to std::all_of: std::isfinite is overloaded, so its bare name
// could not be passed as the predicate.
bool finite(float v) {
    return std::isfinite(v);
}

// The derived emission rate is tested along with the fields, because arithmetic on finite floats
// can still overflow to infinity.
bool allFinite(const ck::ParticleConfig& c) {
    const float plain[] = {c.duration,
                           c.emissionRate,
                           c.lifespan,
                           c.lifespanVariance,
                           c.angle,
                           c.angleVariance,
                           c.speed,
                           c.speedVariance,
                           c.gravityX,
                           c.gravityY,
                           c.radialAccel,
                           c.radialAccelVariance,
                           c.tangentialAccel,
                           c.tangentialAccelVariance,
                           c.sourceVarianceX,
                           c.sourceVarianceY,
                           c.startSize,
                           c.startSizeVariance,
                           c.finishSize,
                           c.finishSizeVariance,
                           c.rotationStart,
                           c.rotationStartVariance,
                           c.rotationEnd,
                           c.rotationEndVariance,
                           c.swayAmplitude,
                           c.swayFrequency,
                           c.effectiveEmissionRate()};
    if (!std::all_of(std::begin(plain), std::end(plain), finite)) return false;
    for (int i = 0; i < 4; ++i)
        if (!finite(c.startColor[i]) || !finite(c.startColorVariance[i]) ||
            !finite(c.finishColor[i]) || !finite(c.finishColorVariance[i]))
            return false;
    return true;
}

// Relies on allFinite having passed first: a NaN compares false with everything, so a NaN lifespan
// would slip through a test like "< 0".
bool inDocumentedRanges(const ck::ParticleConfig& c) {
    if (c.maxParticles < 0 || c.maxParticles > 10000) return false;
    if (c.lifespan < 0) return false;
    const float variances[] = {
        c.lifespanVariance,      c.angleVariance,           c.speedVariance,
        c.radialAccelVariance,   c.tangentialAccelVariance, c.sourceVarianceX,
        c.sourceVarianceY,       c.startSizeVariance,       c.finishSizeVariance,
        c.rotationStartVariance, c.rotationEndVariance};
    for (float v : variances)
        if (v < 0) return false;
    for (int i = 0; i < 4; ++i) {
        // Colours must lie within 0 to 1, while their variances below have only a lower bound.
        for (float v : {c.startColor[i], c.finishColor[i]})
            if (v < 0 || v > 1) return false;
        for (float v : {c.startColorVariance[i], c.finishColorVariance[i]})
            if (v < 0) return false;
    }
    return c.effectiveEmissionRate() >= 0;
}

size_t lineCount(const std::string& text) {
    // The text after the last newline counts as a line too, so an empty input has 1 line and "a\n"
    // has 2. An error reported at the very end of the input therefore still names a valid line.
    return size_t(std::count(text.begin(), text.end(), '\n')) + 1;
}

/// "line N: problem" with N a line of the input.
bool namesALine(const std::string& error, size_t lines) {
    if (error.rfind("line ", 0) != 0) return false;
    char* end = nullptr;
    long n = std::strtol(error.c_str() + 5, &end, 10);
    return end != error.c_str() + 5 && *end == ':' && n >= 1 && size_t(n) <= lines;
}

// Compares a chosen set of fields with a freshly built config, so the defaults are not repeated
// here and may change without touching this check.
bool atDefaults(const ck::ParticleConfig& c) {
    const ck::ParticleConfig d;
    return c.maxParticles == d.maxParticles && c.lifespan == d.lifespan && c.speed == d.speed &&
           c.startSize == d.startSize && c.finishSize == d.finishSize &&
           c.blendAdditive == d.blendAdditive && c.shape == d.shape &&
           c.textureFileName == d.textureFileName && c.startColor[3] == d.startColor[3];
}

/// Whatever the file says, a frame of it draws a bounded number of particles covering a bounded
/// number of pixels: a few frames of it, the last after a long step, are drawn and measured.
bool withinTheFrameBudget(const ck::ParticleConfig& config) {
    auto system = ck::ParticleSystem::createWithConfig(config);
    const ck::Framebuffer& frame = ck::Director::instance().framebuffer();
    // The limit counts whole frames, so it is scaled to pixels: a 100 by 50 frame multiplies it by
    // 5000.
    const double most = ck::ParticleBudget::kMostCoveredFrames * frame.width() * frame.height();
    // Puts the origin at the centre of the frame and flips y: on a 100 by 50 frame, (0, 10) lands
    // at (50, 15).
    const ck::AffineTransform toTarget{1, 0, 0, -1, frame.width() / 2.0, frame.height() / 2.0};
    // One system lives through all four steps, so the particles left by the half-second step are
    // still there for the last one.
    for (double dt : {1 / 60.0, 1 / 60.0, 0.5, 1 / 60.0}) {
        system->frameUpdate(dt);
        // Checked before drawing, so an oversized population is rejected without building its draw
        // list.
        if (system->particleCount() > ck::ParticleBudget::kMostLiveParticles) return false;
        ck::DrawList list;
        system->draw(list, toTarget, {0, 0, frame.width(), frame.height()});
        double covered = 0;
        // Cover is summed per command, so overlapping particles count each time: the bound is on
        // pixels painted, not on distinct pixels touched.
        for (const ck::DrawCommand& c : list)
            covered += ck::ParticleBudget::cover(c, frame.width(), frame.height());
        if (list.size() > ck::ParticleBudget::kMostLiveParticles || covered > most) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ck::ParticleConfig config;
    config.maxParticles = 7; // a failed parse must put the defaults back
    std::string error;
    if (ck::ParticleSystem::parsePlist(text, config, error)) {
        // Must come before the budget check, which simulates with these values.
        if (!allFinite(config) || !inDocumentedRanges(config)) __builtin_trap();
        if (!withinTheFrameBudget(config)) __builtin_trap();
    } else {
        if (!namesALine(error, lineCount(text)) || !atDefaults(config)) __builtin_trap();
    }
    return 0;
}
