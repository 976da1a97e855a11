#include "desktop/autoplay/Watchdog.h"

#include "desktop/RunOutcome.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/RunControl.h"
#include "levels/LevelBase.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace ck::autoplay {
namespace {

constexpr const char* kTag = "AUTOPLAY";
// Nodes parked out of play sit beyond this (the levels park at 9000 and more).
constexpr float kFar = 3000;
// A scene that shows nothing new for this long has stalled.
constexpr double kStallSeconds = 30;
constexpr double kGiveUpSeconds = 120;

// The result depends on the order of the values, so the tree must be walked the same way each
// time.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

uint64_t hashText(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

} // namespace

void Watchdog::sceneEntered(double now) {
    m_lastProgressAt = now;
    m_stallReported = false;
}

uint64_t Watchdog::fingerprint() {
    Scene* s = Director::instance().getRunningScene();
    if (!s) return 0;
    uint64_t h = hashText(s->getName());
    std::vector<Node*> stack{s};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        const std::string& name = n->getName();
        // The hint's own motion, particles and snow move for ever: they are no progress.
        if (name == level_names::hintHand || name == level_names::hintCircle ||
            dynamic_cast<ParticleSystem*>(n))
            continue;
        for (Node* c : n->getChildren())
            stack.push_back(c);
        Vec2 p = n->getPosition();
        bool parked = std::abs(p.x) > kFar || std::abs(p.y) > kFar;
        h = mix(h, hashText(name));
        // Bit 0 is visible, bit 1 parked, and opacity starts at bit 8: a visible, unparked node at
        // opacity 255 gives 65281.
        h = mix(h,
                (n->isVisible() ? 1u : 0u) | (parked ? 2u : 0u) | (uint64_t(n->getOpacity()) << 8));
        // Where a parked node lies is left out, so moving about out there is no progress. Its
        // children are already on the stack.
        if (parked) continue;
        if (const std::string* image = n->imageName()) h = mix(h, hashText(*image));
        // Positions count in cells of 4: x going from 5 to 7 changes nothing, from 7 to 8 it does.
        h = mix(h, uint64_t(int64_t(std::floor(p.x / 4))) * 31 +
                       uint64_t(int64_t(std::floor(p.y / 4))));
        h = mix(h, uint64_t(n->getTag() + 1000));
    }
    return h;
}

void Watchdog::watch(double now, const std::string& scene, const std::string& waitingFor) {
    if (now < m_nextWatchAt) return;
    m_nextWatchAt = now + 0.25;
    uint64_t f = fingerprint();
    if (f != m_lastFingerprint) {
        m_lastFingerprint = f;
        m_lastProgressAt = now;
        m_stallReported = false;
        return;
    }
    double idle = now - m_lastProgressAt;
    if (!m_stallReported && idle >= kStallSeconds) {
        m_stallReported = true;
        logf(LogLevel::Error, kTag, "[%s] nothing has happened for %.0f s: waiting for %s",
             scene.c_str(), idle, waitingFor.c_str());
    }
    // A run nobody watches (headless) must not go on for ever.
    // It ends as a failure: a game the autoplayer cannot finish is what a QA run must see.
    if (idle >= kGiveUpSeconds && !quitRequested()) {
        // The runner prints the one line; the trace keeps when it happened.
        logf(LogLevel::Debug, kTag, "[%s] giving up after %.0f s without progress", scene.c_str(),
             idle);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.0f", idle);
        failRun(kExitTimedOut, "the autoplayer gave up in " + scene + " after " + seconds +
                                   " s without progress (waiting for " + waitingFor + ")");
    }
}

} // namespace ck::autoplay
