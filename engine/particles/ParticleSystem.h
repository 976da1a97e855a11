#pragma once
#include "engine/core/Node.h"
#include "engine/particles/ParticleConfig.h"

#include <memory>
#include <string>
#include <vector>

namespace ck {

class Texture;

/// One live particle, in the system's content space (y up, the emitter's centre at 0, 0).
struct Particle {
    Vec2 position;
    Vec2 velocity;
    float color[4];      // r, g, b, a in 0 … 1
    float deltaColor[4]; // change a second
    float size, deltaSize;
    float rotation, deltaRotation; // degrees, clockwise on screen
    float radialAccel, tangentialAccel;
    float swayPhase; // radians
    float age, life; // seconds lived, seconds left
};

/// A gravity emitter configured from a particle file (keys: see ParticleConfig.h).
///
/// Particles live in the node's own space, so they move, scale and mirror with it. Emission
/// draws on the shared random generator, so a seeded run repeats. A system whose file is
/// missing or malformed logs one "PARTICLES" line and never emits. Textures are shared between
/// systems; the particle storage is reserved once, so a frame allocates nothing.
class ParticleSystem : public Node {
public:
    ParticleSystem();

    /// Loads `plistName` through the asset root. Active from the first frame unless
    /// `startActive` is false (then it emits nothing until `resetSystem`).
    static std::unique_ptr<ParticleSystem> create(const std::string& plistName,
                                                  bool startActive = true);
    /// A system from a ready configuration (built-in effects, tests).
    static std::unique_ptr<ParticleSystem> createWithConfig(const ParticleConfig& config,
                                                            bool startActive = true);

    /// The file parser, for tools and fuzzers: see ParticleConfig::parse.
    static bool parsePlist(const std::string& xmlText, ParticleConfig& out, std::string& error);

    /// Clears every particle and starts emitting afresh at the current position.
    void resetSystem();
    /// Stops emitting; live particles run out their lives.
    void stopSystem();
    bool isActive() const { return m_active; }
    size_t particleCount() const { return m_particles.size(); }
    const std::vector<Particle>& particles() const { return m_particles; }
    /// False when the file could not be loaded: the system then stays empty.
    bool isValid() const { return m_valid; }

    const ParticleConfig& config() const { return m_config; }
    /// Replaces the configuration; live particles keep their state, new ones use the new values.
    void setConfig(const ParticleConfig& config);

    void frameUpdate(double dt) override;
    /// Particles wholly outside `target` (snow that has fallen past the bottom) are left out.
    void draw(DrawList& out, const AffineTransform& toTarget,
              const PixelBox& target) const override;
    /// The particle file's name (empty for systems built in code).
    const std::string* imageName() const override;

private:
    void emitParticle();
    void advance(Particle& p, float dt) const;

    ParticleConfig m_config;
    std::string m_fileName;
    std::shared_ptr<Texture> m_texture;
    std::vector<Particle> m_particles;
    float m_emissionRate = 0;
    double m_elapsed = 0;
    double m_emitCounter = 0;
    bool m_active = false;
    bool m_valid = true;
};

} // namespace ck
