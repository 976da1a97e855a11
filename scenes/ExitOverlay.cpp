/*
 * Puts the exit question over the running scene and runs the caller's action if the answer is to
 * leave. show() stores the action in a new overlay, sets it up and hands it to the scene, which
 * owns it from then on. Taps and the back key meet in answer(), which m_done lets through once.
 */
#include "scenes/ExitOverlay.h"

#include "app/Assets.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

using namespace ck;

namespace {
constexpr const char* kPanel = "exit_panel.png";
constexpr const char* kLeave = "exit_leave.png";
constexpr const char* kStay = "exit_stay.png";
} // namespace

void ExitOverlay::show(std::function<void()> leave) {
    Scene* running = Director::instance().getRunningScene();
    if (running && running->getChildByName(kName)) return;
    auto overlay = std::make_unique<ExitOverlay>();
    overlay->m_leave = std::move(leave);
    // Set up before it joins the scene: addToRunningScene() raises just the children that exist by
    // then.
    if (!overlay->init()) {
        logMessage(LogLevel::Error, "EXIT", "the exit question could not be set up");
        return;
    }
    if (addToRunningScene(std::move(overlay), kName))
        Trace::instance().event("exit", {{"state", "open"}});
}

bool ExitOverlay::init() {
    if (!Overlay::init()) return false;
    place(kPanel, 568, 330, "exitPanel");
    // Staying on the left, where a child's hand on a right-handed mouse reaches last.
    m_stayButton = place(kStay, 468, 270, "exitStay");
    m_leaveButton = place(kLeave, 668, 270, "exitLeave");
    return true;
}

void ExitOverlay::onTap(Vec2 point) {
    if (m_done) return;
    if (hits(m_leaveButton, point)) {
        audio().playEffect(asset::kTapSound);
        answer(true);
    } else if (hits(m_stayButton, point)) {
        audio().playEffect(asset::kTapSound);
        answer(false);
    }
}

void ExitOverlay::onBack() {
    if (!m_done) answer(false);
}

void ExitOverlay::answer(bool leaving) {
    m_done = true;
    Trace::instance().event("exit", {{"state", leaving ? "leave" : "stay"}});
    // Held in a local, so the call after close() needs no member of an overlay already taken off
    // the scene.
    std::function<void()> leave = std::move(m_leave);
    close();
    if (leaving && leave) leave();
}
