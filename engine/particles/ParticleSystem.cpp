/*
 * Emits particles, moves them and turns them into draw commands. A configuration, parsed from a
 * file or passed in, goes through setConfig, which sizes the storage and picks the texture;
 * resetSystem then switches emission on. After that frameUpdate emits what the frame is due, ages
 * and moves the live particles, and draw reads the result without changing it. Stopping ends only
 * the emission, so particles already in m_particles keep moving and drawing until their life runs
 * out. A failed load leaves m_valid false, which keeps both resetSystem and frameUpdate from
 * starting anything.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleBudget.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/InputFile.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/RunControl.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace ck {
namespace {

constexpr int kShapeSize = 32;

// All four bytes are equal because white times alpha is alpha, so the order of the channels does
// not matter. A coverage of 0.5 gives 128, hence 0x80808080.
uint32_t whiteWithAlpha(float coverage) {
    uint32_t a = uint32_t(std::lround(std::clamp(coverage, 0.0f, 1.0f) * 255));
    return (a << 24) | (a << 16) | (a << 8) | a; // premultiplied white
}

// A soft dot: solid in the middle, easing out to nothing at the rim.
std::shared_ptr<Texture> makeCircle() {
    std::vector<uint32_t> px(kShapeSize * kShapeSize);
    const float c = kShapeSize / 2.0f;
    for (int y = 0; y < kShapeSize; ++y)
        for (int x = 0; x < kShapeSize; ++x) {
            // Measured from the pixel's centre, with 1 at the rim. The corners come out near 1.37,
            // and the clamp on the next line turns them into 0.
            float r = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            // The factor 1.25 keeps the dot solid out to r = 0.2. At r = 0.6, t is 0.5 and the
            // smoothing curve also gives 0.5, so alpha is 128.
            float t = std::clamp((1 - r) * 1.25f, 0.0f, 1.0f);
            px[y * kShapeSize + x] = whiteWithAlpha(t * t * (3 - 2 * t));
        }
    return std::make_shared<Texture>(kShapeSize, kShapeSize, std::move(px));
}

std::shared_ptr<Texture> makeSquare() {
    // Fewer pixels than the other shapes do not make it smaller on screen: draw scales a texture
    // by its longer side.
    constexpr int n = 16;
    return std::make_shared<Texture>(n, n, std::vector<uint32_t>(n * n, whiteWithAlpha(1)));
}

// Counts, by parity, how many edges lie to the right of the point: an odd number means inside. j
// trails i and starts at 9, which closes the outline from the last corner to the first.
bool insidePolygon(const std::array<float, 20>& xy, float x, float y) {
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // The first test passes only when the edge's ends lie on different sides of y, so yj - yi
        // is never zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// A five-pointed star, point up, edges smoothed by 4 × 4 samples a pixel.
std::shared_ptr<Texture> makeStar() {
    // The half pixel taken off keeps the tips inside the image: outer is 15.5 and inner about 7.
    const float c = kShapeSize / 2.0f, outer = c - 0.5f, inner = outer * 0.45f;
    std::array<float, 20> xy{};
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 ? inner : outer;
        float a = -kPi / 2 + float(i) * kPi / 5; // v grows downwards, so -90° is up
        xy[2 * i] = c + r * std::cos(a);
        xy[2 * i + 1] = c + r * std::sin(a);
    }
    std::vector<uint32_t> px(kShapeSize * kShapeSize);
    for (int y = 0; y < kShapeSize; ++y)
        for (int x = 0; x < kShapeSize; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += insidePolygon(xy, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            px[y * kShapeSize + x] = whiteWithAlpha(hits / 16.0f);
        }
    return std::make_shared<Texture>(kShapeSize, kShapeSize, std::move(px));
}

// Built once and shared by every system.
std::shared_ptr<Texture> shapeTexture(ParticleShape shape) {
    // All three are made on the first call, whichever shape is asked for; later calls only hand
    // out another shared reference.
    static const std::shared_ptr<Texture> circle = makeCircle();
    static const std::shared_ptr<Texture> square = makeSquare();
    static const std::shared_ptr<Texture> star = makeStar();
    switch (shape) {
    case ParticleShape::Square:
        return square;
    case ParticleShape::Star:
        return star;
    case ParticleShape::Circle:
        break;
    }
    return circle;
}

// Turns one random number into a factor from -1 to 1, so a variance is the furthest a value strays
// either way: 50 with variance 20 gives 30 to 70. Each call advances the shared generator.
float spread() {
    return random01() * 2 - 1;
}

uint8_t toByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

} // namespace

// A system built this way is valid but idle: m_active stays false until resetSystem.
ParticleSystem::ParticleSystem() {
    setWantsFrameUpdate(true);
    m_texture = shapeTexture(ParticleShape::Circle);
}

std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistName,
                                                       bool startActive) {
    auto ps = std::make_unique<ParticleSystem>();
    // Set before anything can fail, so that imageName also answers for a system that did not load,
    // and setConfig can name the file in its log line.
    ps->m_fileName = plistName;
    const std::string path = TextureCache::instance().fullPath(plistName);
    if (path.empty()) {
        if (firstReportThisRun(plistName + "\nrefused"))
            logf(LogLevel::Error, "PARTICLES", "[%s] refused: %s", clipForLog(plistName).c_str(),
                 TextureCache::instance().refusal(plistName).c_str());
        // The caller still gets a node, never null; it has to ask isValid to learn of the failure.
        ps->m_valid = false;
        return ps;
    }
    // Only a regular file, and only up to the cap of its kind, is read. Every burst reads its
    // file again: a bad one is logged for the first only.
    RegularFileRead file = AssetSource::instance().read(path, inputFileCap(InputKind::Particles));
    if (!file.ok()) {
        if (firstReportThisRun(path + "\ncannot read"))
            logf(LogLevel::Error, "PARTICLES", "[%s] %s", clipForLog(plistName).c_str(),
                 inputFileRefusal(path, InputKind::Particles, file).c_str());
        ps->m_valid = false;
        return ps;
    }
    ParticleConfig cfg;
    std::string error;
    if (!parsePlist(file.bytes, cfg, error)) {
        if (firstReportThisRun(path + '\n' + error))
            logf(LogLevel::Error, "PARTICLES", "[%s] %s", clipForLog(plistName).c_str(),
                 clipForLog(error, kMaxLogLine / 2).c_str());
        ps->m_valid = false;
        return ps;
    }
    // Checked here because cfg still holds the file's own number; setConfig clamps only its copy.
    if (size_t(cfg.maxParticles) > ParticleBudget::kMostLiveParticles)
        logf(LogLevel::Warning, "PARTICLES", "[%s] maxParticles %d: %zu live at most",
             plistName.c_str(), cfg.maxParticles, ParticleBudget::kMostLiveParticles);
    ps->setConfig(cfg);
    logf(LogLevel::Debug, "PARTICLES", "[%s] loaded: %d particles at most, %.1f a second",
         plistName.c_str(), cfg.maxParticles, double(ps->m_emissionRate));
    if (startActive) ps->resetSystem();
    return ps;
}

std::unique_ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config,
                                                                 bool startActive) {
    auto ps = std::make_unique<ParticleSystem>();
    ps->setConfig(config);
    if (startActive) ps->resetSystem();
    return ps;
}

bool ParticleSystem::parsePlist(const std::string& xmlText, ParticleConfig& out,
                                std::string& error) {
    return ParticleConfig::parse(xmlText, out, error);
}

void ParticleSystem::setConfig(const ParticleConfig& config) {
    m_config = config;
    m_config.maxParticles =
        std::clamp(m_config.maxParticles, 0, int(ParticleBudget::kMostLiveParticles));
    // Worked out from m_config after the clamp, so the rate is based on the limited maxParticles.
    m_emissionRate = m_config.effectiveEmissionRate();
    const size_t cap = size_t(m_config.maxParticles);
    // Cuts from the end of the vector. Removal in frameUpdate shuffles the order, so those dropped
    // are not necessarily the youngest.
    if (m_particles.size() > cap) m_particles.resize(cap);
    // Reserved up front so that emitting never allocates.
    m_particles.reserve(cap);
    // The built-in shape goes in first and stays as the fallback if the named image is missing or
    // empty.
    m_texture = shapeTexture(m_config.shape);
    if (!m_config.textureFileName.empty()) {
        auto image = TextureCache::instance().get(m_config.textureFileName);
        if (image && !image->isEmpty()) {
            m_texture = std::move(image);
        } else if (firstReportThisRun(m_fileName + "\n" + m_config.textureFileName)) {
            logf(LogLevel::Error, "PARTICLES",
                 "[%s] textureFileName '%s' did not load; drawing the built-in shape",
                 m_fileName.empty() ? "(built in)" : clipForLog(m_fileName).c_str(),
                 clipForLog(m_config.textureFileName).c_str());
        }
    }
}

// Clearing keeps the reserved storage, so a restart does not allocate. The configuration stays as
// it is.
void ParticleSystem::resetSystem() {
    m_particles.clear();
    m_elapsed = 0;
    m_emitCounter = 0;
    m_active = m_valid;
}

void ParticleSystem::stopSystem() {
    m_active = false;
    m_emitCounter = 0;
}

const std::string* ParticleSystem::imageName() const {
    return m_fileName.empty() ? nullptr : &m_fileName;
}

// The order and number of draws here decide what a seeded run looks like: adding, removing or
// moving one changes every random value after it, in this particle and in later ones.
void ParticleSystem::emitParticle() {
    const ParticleConfig& c = m_config;
    Particle p{};
    // One statement a draw: the order of random numbers must not depend on the compiler.
    float life = c.lifespan + c.lifespanVariance * spread();
    // A variance larger than the lifespan can go below zero. Such a particle gets life 0 and is
    // removed in the same frameUpdate that emitted it.
    p.life = std::max(0.0f, life);
    p.position.x = c.sourceVarianceX * spread();
    p.position.y = c.sourceVarianceY * spread();
    float angle = degToRad(c.angle + c.angleVariance * spread());
    float speed = c.speed + c.speedVariance * spread();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.radialAccel = c.radialAccel + c.radialAccelVariance * spread();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * spread();

    // Turns each start-to-end difference into a rate that arrives at the end value as the life
    // runs out: size 10 to 30 over 4 seconds grows by 5 a second. A zero life gets rate 0 instead
    // of a division by zero.
    const float perSecond = p.life > 0 ? 1 / p.life : 0;
    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * spread());
    float endSize = startSize;
    // A negative finishSize means the size stays as it started, and then no random number is drawn
    // for it.
    if (c.finishSize >= 0) endSize = std::max(0.0f, c.finishSize + c.finishSizeVariance * spread());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * perSecond;

    float startRotation = c.rotationStart + c.rotationStartVariance * spread();
    float endRotation = c.rotationEnd + c.rotationEndVariance * spread();
    p.rotation = startRotation;
    p.deltaRotation = (endRotation - startRotation) * perSecond;

    for (int i = 0; i < 4; ++i) {
        float from = std::clamp(c.startColor[i] + c.startColorVariance[i] * spread(), 0.0f, 1.0f);
        float to = std::clamp(c.finishColor[i] + c.finishColorVariance[i] * spread(), 0.0f, 1.0f);
        p.color[i] = from;
        p.deltaColor[i] = (to - from) * perSecond;
    }
    if (!c.palette.empty()) {
        // Only a file with a palette draws this number: the others keep their random sequence.
        size_t pick = std::min(c.palette.size() - 1, size_t(random01() * float(c.palette.size())));
        // Red, green and blue are replaced and held for life, while alpha keeps the fade set
        // above. The colour draws above have been made all the same.
        for (size_t i = 0; i < 3; ++i) {
            p.color[i] = c.palette[pick][i];
            p.deltaColor[i] = 0;
        }
    }
    // A random phase keeps the particles from swaying in step. Without sway no number is drawn.
    p.swayPhase = c.swayAmplitude > 0 ? random01() * 2 * kPi : 0;
    p.age = 0;
    m_particles.push_back(p);
}

// Velocity is updated before position, so the new speed already counts in this step. The path
// therefore depends slightly on the length of the steps.
void ParticleSystem::advance(Particle& p, float dt) const {
    const ParticleConfig& c = m_config;
    p.age += dt;
    Vec2 radial;
    float len = p.position.length();
    // At the exact centre there is no outward direction, and 1 / len would divide by zero.
    if (len > 0) radial = p.position * (1 / len);
    // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
    const Vec2 tangential{-radial.y, radial.x};
    const Vec2 accel =
        Vec2{c.gravityX, c.gravityY} + radial * p.radialAccel + tangential * p.tangentialAccel;
    p.velocity = p.velocity + accel * dt;
    // The sway goes into a copy so that it never builds up in p.velocity. It is a speed: amplitude
    // 10 at 0.5 cycles a second swings about 3.2 units to either side.
    Vec2 v = p.velocity;
    if (c.swayAmplitude > 0)
        v.x += c.swayAmplitude * std::sin(2 * kPi * c.swayFrequency * p.age + p.swayPhase);
    p.position = p.position + v * dt;
    for (int i = 0; i < 4; ++i)
        p.color[i] = std::clamp(p.color[i] + p.deltaColor[i] * dt, 0.0f, 1.0f);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::frameUpdate(double dt) {
    // Written as !(dt > 0) so that NaN is turned away along with zero and negative steps.
    if (!m_valid || !(dt > 0)) return;
    if (m_active) {
        double emitTime = dt;
        // Only the part of the frame before the end of the duration emits: with duration 1, 0.95
        // elapsed and a step of 0.1, that is 0.05. A negative duration never ends.
        if (m_config.duration >= 0) emitTime = std::clamp(m_config.duration - m_elapsed, 0.0, dt);
        const size_t cap = size_t(m_config.maxParticles);
        if (m_emissionRate > 0) {
            // Fractions carry over between frames: 25 a second at steps of 0.1 adds 2.5, so two
            // are emitted now and three in the next frame.
            m_emitCounter += emitTime * m_emissionRate;
            while (m_emitCounter >= 1 && m_particles.size() < cap) {
                emitParticle();
                m_emitCounter -= 1;
            }
            // A full system must not bank emissions for later.
            if (m_particles.size() >= cap) m_emitCounter = std::min(m_emitCounter, 1.0);
        }
        m_elapsed += dt;
        if (m_config.duration >= 0 && m_elapsed >= m_config.duration) stopSystem();
    }
    const float fdt = float(dt);
    // Particles emitted just above are aged and moved by the whole step too. A dead one is
    // overwritten by the last, and i stays put because the one moved in has not been handled yet.
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.life -= fdt;
        if (p.life <= 0) {
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        advance(p, fdt);
        ++i;
    }
}

void ParticleSystem::draw(DrawList& out, const AffineTransform& toTarget,
                          const PixelBox& target) const {
    if (m_particles.empty() || !m_texture || m_texture->isEmpty() || getOpacity() == 0) return;
    const double w = m_texture->width(), h = m_texture->height();
    // A particle's size is the length of the texture's longer side: a 64 × 32 image at size 16
    // draws as 16 × 8.
    const double unit = 1.0 / std::max(w, h);
    const Color3B tint = getColor();
    const BlendMode blend = m_config.blendAdditive ? BlendMode::Additive : BlendMode::Normal;
    // However big or many the particles, a frame draws at most this many pixels of them.
    const Framebuffer& frame = Director::instance().framebuffer();
    double budget = ParticleBudget::kMostCoveredFrames * double(frame.width()) * frame.height();
    for (const Particle& p : m_particles) {
        const uint8_t alpha = toByte(p.color[3]);
        if (p.size <= 0 || alpha == 0) continue;
        const double k = p.size * unit;
        // Texture pixels to the particle's centre (v down becomes y up), then turn and place.
        const AffineTransform image{k, 0, 0, -k, -k * w / 2, k * h / 2};
        // The angle is negated because rotation is kept clockwise while this space has y up.
        const AffineTransform place = AffineTransform::translation(p.position.x, p.position.y) *
                                      AffineTransform::rotation(-degToRad(p.rotation)) * image;
        DrawCommand cmd;
        cmd.texture = m_texture;
        cmd.transform = toTarget * place;
        cmd.opacity = getOpacity();
        cmd.blend = blend;
        cmd.colorize = true;
        // The node's colour multiplies the particle's. Alpha is the particle's own, and the node's
        // opacity travels separately in cmd.opacity.
        cmd.color = {toByte(p.color[0] * tint.r / 255.0f), toByte(p.color[1] * tint.g / 255.0f),
                     toByte(p.color[2] * tint.b / 255.0f), alpha};
        // Tested before the cover is charged, so particles outside the target use up none of the
        // budget.
        if (!ParticleBudget::reaches(cmd, target)) continue;
        const double cover = ParticleBudget::cover(cmd, frame.width(), frame.height());
        // Ends the loop instead of skipping one, so every particle later in the vector is left out
        // of this frame as well.
        if (cover > budget) break;
        budget -= cover;
        out.push_back(std::move(cmd));
    }
}

} // namespace ck
