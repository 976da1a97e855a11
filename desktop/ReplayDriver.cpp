/*
 * Plays a parsed script against the Director as time passes. Each pump first carries on the
 * command left in progress, then takes further commands until one needs time to pass, the script
 * ends or an error stops it. Touches and keys go into the Director's queue; snapshots and
 * screenshots join the same queue as callbacks. A callback cannot return a status, so a failed
 * screenshot leaves its message in shared state for afterFrame to pick up. The runner therefore
 * calls pump, runs the frame, then calls afterFrame.
 */
#include "desktop/ReplayDriver.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneRegistry.h"
#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

#include <cstdio>

namespace ck {
namespace {

constexpr const char* kTag = "REPLAY";
// Virtual time is a sum of steps, so a due time may be missed by rounding alone.
constexpr double kEpsilon = 1e-6;

// %g keeps messages short: 30 prints as "30" where std::to_string would give "30.000000".
std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

} // namespace

std::unique_ptr<ReplayDriver> ReplayDriver::fromFile(const std::string& path, std::string& error) {
    ReplayParseResult parsed = loadReplayFile(path);
    if (!parsed.ok()) {
        error = parsed.error;
        return nullptr;
    }
    return std::make_unique<ReplayDriver>(std::move(parsed.commands), path);
}

ReplayDriver::ReplayDriver(std::vector<ReplayCommand> commands, std::string name)
    : m_commands(std::move(commands)), m_name(std::move(name)) {}

std::string ReplayDriver::checkSceneNames() const {
    for (const ReplayCommand& c : m_commands)
        if (c.kind == ReplayCommand::Kind::UntilScene && !SceneRegistry::instance().has(c.text))
            return m_name + ":" + std::to_string(c.line) + ": until-scene: unknown scene '" +
                   c.text + "'";
    return {};
}

// Sets the error and the finished flag together, so the failure sticks: every later pump returns
// Failed at its first check.
ReplayDriver::Status ReplayDriver::fail(const ReplayCommand& c, const std::string& what,
                                        int exitCode) {
    m_error = m_name + ":" + std::to_string(c.line) + ": " + what;
    m_exitCode = exitCode;
    m_finished = true;
    // The runner prints the line; the trace says why it ends here.
    Trace::instance().event("replay_error", {{"text", m_error}});
    return Status::Failed;
}

// The name alone is not enough: during a transition, or with another scene pending, the script
// would go on too early. No running scene counts as not reached.
bool ReplayDriver::untilSceneReached(const ReplayCommand& c) const {
    const Director& d = Director::instance();
    const Scene* s = d.getRunningScene();
    return s && s->getName() == c.text && !d.isTransitionRunning() && !d.hasPendingScene();
}

void ReplayDriver::queueInstant(const ReplayCommand& c) {
    Director& d = Director::instance();
    using Kind = ReplayCommand::Kind;
    switch (c.kind) {
    case Kind::Down:
        d.queueTouchBegan(c.finger, {c.x, c.y});
        break;
    case Kind::Move:
        d.queueTouchMoved(c.finger, {c.x, c.y});
        break;
    case Kind::Up:
        d.queueTouchEnded(c.finger, {c.x, c.y});
        break;
    case Kind::KeyBack:
        d.queueKeyReleased(KeyCode::Back);
        break;
    case Kind::Snapshot:
        // Label and line are captured by value because the callback runs after this call. The
        // scene is looked up inside it, so the snapshot shows the one running at that moment.
        d.queueCommand([label = c.text, line = c.line] {
            const Scene* s = Director::instance().getRunningScene();
            nlohmann::json nodes = nlohmann::json::array();
            if (s)
                nodes.push_back(snapshotNode(*s));
            else
                logf(LogLevel::Warning, kTag, "snapshot '%s': no running scene", label.c_str());
            Trace::instance().event("snapshot",
                                    {{"label", label},
                                     {"scene", s ? nlohmann::json(s->getName()) : nullptr},
                                     {"line", line},
                                     {"nodes", std::move(nodes)}});
        });
        break;
    case Kind::Screenshot:
        // Copying the shared pointer keeps the error slot alive for as long as the callback
        // exists, even if the driver goes first.
        d.queueCommand([file = c.text, line = c.line, name = m_name, shared = m_shared] {
            Director& dir = Director::instance();
            // Draws first, as a headless run may not have drawn this frame; the file is saved from
            // the framebuffer.
            dir.drawFrame();
            bool ok = dir.framebuffer().texture().savePng(file);
            Trace::instance().event("screenshot", {{"file", file}, {"ok", ok}});
            if (ok) {
                logf(LogLevel::Info, kTag, "[%s] screenshot written", file.c_str());
            } else if (shared->error.empty()) {
                shared->error =
                    name + ":" + std::to_string(line) + ": screenshot: cannot write '" + file + "'";
            }
        });
        break;
    default:
        break;
    }
}

ReplayDriver::Status ReplayDriver::pump(double now) {
    using Kind = ReplayCommand::Kind;
    // Tested before `m_finished`, because a failure sets both and must not be reported as
    // Finished.
    if (!m_error.empty()) return Status::Failed;
    if (m_finished) return Status::Finished;
    Director& d = Director::instance();
    for (;;) {
        if (m_active != Active::None) {
            const ReplayCommand& c = m_commands[m_next - 1];
            if (m_active == Active::Wait) {
                // A wait of 0.5 begun at 1.0 is due at 1.5; a clock at 1.4999999 still passes
                // thanks to the epsilon.
                if (now + kEpsilon < m_start + c.seconds) return Status::Running;
            } else if (m_active == Active::UntilScene) {
                // Arrival is tested before the timeout, so a scene that is ready in the very frame
                // of the deadline still counts.
                if (!untilSceneReached(c)) {
                    if (now - m_start + kEpsilon < c.seconds) return Status::Running;
                    const Scene* s = d.getRunningScene();
                    std::string running = s ? "'" + s->getName() + "'" : "none";
                    if (s && s->getName() == c.text) running += ", still in its transition";
                    return fail(c,
                                "until-scene " + c.text + ": timed out after " +
                                    seconds(c.seconds) + " s (running scene: " + running + ")",
                                3);
                }
            } else {
                // Move i of n is due i/n of the way through; the last one lands on the end point.
                while (m_dragMoves < c.steps &&
                       m_start + c.seconds * (m_dragMoves + 1) / c.steps <= now + kEpsilon) {
                    // With 10 steps over 0.3 s from 2.0, moves fall due at 2.03, 2.06, 2.09 and so
                    // on, so a pump at 2.1 queues three that were not yet sent. With 0 seconds all
                    // are due at once and the whole drag lands in one frame.
                    ++m_dragMoves;
                    float f = float(m_dragMoves) / float(c.steps);
                    Vec2 p = m_dragMoves == c.steps
                                 ? Vec2{c.x2, c.y2}
                                 : Vec2{c.x + (c.x2 - c.x) * f, c.y + (c.y2 - c.y) * f};
                    d.queueTouchMoved(0, p);
                }
                if (m_dragMoves < c.steps) return Status::Running;
                d.queueTouchEnded(0, {c.x2, c.y2});
            }
        }
        m_active = Active::None;

        if (m_next >= m_commands.size()) {
            m_finished = true;
            return Status::Finished;
        }
        const ReplayCommand& c = m_commands[m_next++];
        switch (c.kind) {
        case Kind::Wait:
            m_active = Active::Wait;
            break;
        case Kind::UntilScene:
            m_active = Active::UntilScene;
            break;
        case Kind::Drag:
            d.queueTouchBegan(c.finger, {c.x, c.y});
            m_active = Active::Drag;
            m_dragMoves = 0;
            break;
        case Kind::Quit:
            m_finished = true;
            m_quit = true;
            return Status::Finished;
        default:
            // Instant commands take no time, so the loop goes straight to the next one and leaves
            // `m_start` alone.
            queueInstant(c);
            continue;
        }
        // Timing starts at this pump's time, not at the moment the previous command was due, so
        // overshoot is not made up. The loop then tests the new command at once, which lets "wait
        // 0" pass within the same pump.
        m_start = now;
    }
}

// Can turn a finished script into a failed one, as when its last command is a screenshot that
// could not be written. An error from pump takes precedence.
ReplayDriver::Status ReplayDriver::afterFrame() {
    if (m_error.empty() && !m_shared->error.empty()) {
        m_error = m_shared->error;
        m_exitCode = 1;
        m_finished = true;
        Trace::instance().event("replay_error", {{"text", m_error}});
    }
    if (!m_error.empty()) return Status::Failed;
    return m_finished ? Status::Finished : Status::Running;
}

} // namespace ck
