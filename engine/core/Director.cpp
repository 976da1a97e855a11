/*
 * Drives the engine frame by frame: a step applies a waiting scene change, dispatches queued
 * input, updates the nodes, advances a fade, and draws if asked. Scenes move from pending to
 * running to, during a fade, outgoing. Replaced scenes and released nodes wait in the graveyard
 * until the step ends, because their own code may still be on the call stack. A frame may be drawn
 * in slices between steps, so a step first completes the drawing left over from the last one.
 */
#include "engine/core/Director.h"

#include "engine/core/DrawOrder.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Trace.h"

#include <algorithm>
#include <utility>

namespace ck {

Director& Director::instance() {
    static Director director;
    return director;
}

Director::Director() = default;

void Director::setDesignResolutionSize(Size size) {
    m_designSize = size;
}

void Director::setFrameSize(Size pixels) {
    m_frameSize = pixels;
}

// Window pixels count y downwards, design units upwards, hence the flip. With a 2272x1280 window
// and an 1136x640 design, pixel (568, 320) gives (284, 480). A size of zero counts as 1 to avoid
// dividing by zero.
Vec2 Director::windowToDesign(Vec2 px) const {
    float w = m_frameSize.width > 0 ? m_frameSize.width : 1;
    float h = m_frameSize.height > 0 ? m_frameSize.height : 1;
    return {px.x * m_designSize.width / w, (h - px.y) * m_designSize.height / h};
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    replaceScene(std::move(scene));
}

void Director::replaceScene(std::unique_ptr<Scene> scene) {
    replaceSceneWithFade(std::move(scene), 0);
}

// Only records the request; the swap happens at the start of the next step, and the last request
// wins. A null scene is ignored, and a time of zero or less means a straight cut.
void Director::replaceSceneWithFade(std::unique_ptr<Scene> scene, double seconds) {
    if (!scene) return;
    // A scene asked for earlier in this frame is dropped, but not in the middle of the caller.
    if (m_pending) m_graveyard.push_back(std::move(m_pending));
    m_pending = std::move(scene);
    m_pendingFade = seconds > 0 ? seconds : 0;
}

void Director::finishTransition() {
    if (!m_outgoing) return;
    m_outgoing->onExit();
    m_graveyard.push_back(std::move(m_outgoing));
    m_outgoing.reset();
}

void Director::applyPendingScene() {
    if (!m_pending) return;
    // There is room for one outgoing scene only, so a fade still running is cut short here.
    finishTransition();
    // Emptying m_pending first means that a scene requested from the hook or from onEnter is kept
    // for the next step.
    std::unique_ptr<Scene> incoming = std::move(m_pending);
    if (m_replaceHook) m_replaceHook(m_running, incoming.get());
    std::unique_ptr<Scene> outgoing = std::move(m_runningOwned);
    m_runningOwned = std::move(incoming);
    m_running = m_runningOwned.get();
    m_inputDispatcher.clear();
    if (outgoing) {
        // With a fade, the old scene stays live and gets onExit after the new one has entered;
        // with a straight cut it exits first. The very first scene has nothing to fade from and
        // appears at once.
        if (m_pendingFade > 0) {
            m_outgoing = std::move(outgoing);
            m_fadeElapsed = 0;
            m_fadeDuration = m_pendingFade;
        } else {
            outgoing->onExit();
            m_graveyard.push_back(std::move(outgoing));
        }
    }
    Trace::instance().event("scene", {{"name", m_running->getName()}});
    logf(LogLevel::Debug, "SCENE", "entering %s", m_running->getName().c_str());
    m_running->onEnter();
}

void Director::queueTouch(TouchPhase phase, int id, Vec2 p) {
    m_input.push_back({InputEvent::Touch, phase, id, p, {}, {}});
}
void Director::queueTouchBegan(int id, Vec2 p) {
    queueTouch(TouchPhase::Began, id, p);
}
void Director::queueTouchMoved(int id, Vec2 p) {
    queueTouch(TouchPhase::Moved, id, p);
}
void Director::queueTouchEnded(int id, Vec2 p) {
    queueTouch(TouchPhase::Ended, id, p);
}
void Director::queueTouchCancelled(int id, Vec2 p) {
    queueTouch(TouchPhase::Cancelled, id, p);
}
void Director::queueKeyReleased(KeyCode key) {
    m_input.push_back({InputEvent::Key, {}, 0, {}, key, {}});
}
// Commands share one queue with touches and keys, so all run in the order they were queued.
void Director::queueCommand(std::function<void()> fn) {
    m_input.push_back({InputEvent::Command, {}, 0, {}, KeyCode::Other, std::move(fn)});
}

void Director::dispatch(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Command:
        if (e.fn) e.fn();
        break;
    case InputEvent::Key:
        // Unlike touches, keys still reach the incoming scene during a fade.
        if (m_running) m_inputDispatcher.keyReleased(*m_running, e.key);
        break;
    case InputEvent::Touch:
        // No touch reaches either scene while a fade runs.
        if (m_running && !isTransitionRunning())
            m_inputDispatcher.touch(*m_running, e.phase, e.id, e.point);
        break;
    }
}

void Director::step(double dt) {
    finishDrawing(); // a frame's drawing never overlaps the next frame's changes
    ++m_frame;
    m_time += dt;
    // A copy of the clock for readers on other threads; relaxed order passes on the value alone
    // and synchronises no other data.
    m_sharedTime.store(m_time, std::memory_order_relaxed);
    applyPendingScene();
    if (m_frameHook) m_frameHook();

    // The queue is taken whole, so input queued by a handler waits for the next step instead of
    // changing the list being walked.
    auto input = std::move(m_input);
    m_input.clear();
    for (auto& e : input)
        dispatch(e);

    MainThreadQueue::instance().runPending();

    // These raw pointers serve all three passes below; nodes passed to releaseLater meanwhile stay
    // valid, as the graveyard is emptied only at the end.
    std::vector<Node*> nodes;
    if (m_outgoing) m_outgoing->collect(nodes);
    if (m_running) m_running->collect(nodes);
    m_inUpdate = true;
    for (Node* n : nodes)
        n->stepActions(dt);
    for (Node* n : nodes)
        n->stepTimers(dt);
    // Whether a node still runs is asked just before its call, since an earlier callback may have
    // changed that.
    for (Node* n : nodes)
        if (n->wantsFrameUpdate() && n->isRunning()) n->frameUpdate(dt);
    m_inUpdate = false;

    if (m_outgoing) {
        m_fadeElapsed += dt;
        // The small tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1,
        // yet must end a one-second fade.
        if (m_fadeElapsed + 1e-9 >= m_fadeDuration) finishTransition();
    }

    if (m_drawEveryFrame || m_capture.hasRequests()) beginDrawing();
    // A frame drawn in slices is captured once whole.
    if (m_capture.hasRequests() && !m_drawing)
        m_capture.serve(framebuffer().texture(), Platform::instance().writablePath(), m_pngWriter);

    m_graveyard.clear();
}

namespace {
constexpr size_t kMaxChangedBoxes = 1024;
}

// Each side is clamped on its own, so 2560x1440 becomes 1920x1080 but 2000x500 becomes 1920x500.
// Slices still being drawn are completed before their framebuffer is replaced.
void Director::setFramebufferSize(int width, int height) {
    finishDrawing();
    width = std::clamp(width, 1, 1920);
    height = std::clamp(height, 1, 1080);
    if (m_framebuffer && m_framebuffer->width() == width && m_framebuffer->height() == height)
        return;
    m_framebuffer = std::make_unique<Framebuffer>(width, height);
    m_changedWhole = true;
}

// Draws into the given texture if its size matches the framebuffer exactly. Otherwise, including
// for null, a borrowed texture is given up for an own buffer of the same size.
void Director::drawInto(std::shared_ptr<Texture> target) {
    Framebuffer& fb = framebuffer();
    if (target && target.get() == &fb.texture()) return;
    const bool fits = target && target->width() == fb.width() && target->height() == fb.height();
    if (fits) {
        m_framebuffer = std::make_unique<Framebuffer>(std::move(target));
    } else {
        if (!fb.texture().isBorrowed()) return;
        m_framebuffer = std::make_unique<Framebuffer>(fb.width(), fb.height());
    }
    m_changedWhole = true;
}

Framebuffer& Director::framebuffer() {
    if (!m_framebuffer)
        m_framebuffer =
            std::make_unique<Framebuffer>(int(m_designSize.width), int(m_designSize.height));
    return *m_framebuffer;
}

void Director::drawFrame() {
    beginDrawing();
    finishDrawing(); // whoever asks reads the frame next
}

void Director::beginDrawing() {
    finishDrawing();
    Framebuffer& fb = framebuffer();
    // Scales design units to pixels and flips y: with a design height of 640 and 1080 rows, y =
    // 640 lands on row 0 and y = 0 on row 1080.
    AffineTransform worldToTarget{
        fb.width() / double(m_designSize.width),    0, 0,
        -fb.height() / double(m_designSize.height), 0, double(fb.height())};
    const PixelBox target{0, 0, fb.width(), fb.height()};
    DrawList list;
    double black = 0;
    // The fade goes through black. In a one-second fade, the old scene is half black at 0.25 s,
    // and the new one is half black at 0.75 s.
    if (m_outgoing && m_fadeDuration > 0) {
        double half = m_fadeDuration / 2;
        if (m_fadeElapsed < half) {
            buildDrawList(*m_outgoing, worldToTarget, target, list);
            black = m_fadeElapsed / half;
        } else {
            if (m_running) buildDrawList(*m_running, worldToTarget, target, list);
            black = 1 - (m_fadeElapsed - half) / half;
        }
    } else if (m_running) {
        buildDrawList(*m_running, worldToTarget, target, list);
    }
    if (m_drawsInSlices) {
        const auto begun = std::chrono::steady_clock::now();
        if (!m_compositor.beginFrame(list, fb, {0, 0, 0, 255}, black)) return;
        m_drawing = true;
        // The first slice ends at its share of time or at the frame's deadline, whichever is
        // sooner; later continueDrawing calls do the rest.
        continueDrawing(std::min(begun + kDrawShare, m_drawDeadline));
        return;
    }
    frameDrawn(m_compositor.drawFrame(list, fb, {0, 0, 0, 255}, black));
}

// Returns true once nothing is left to draw, false if the deadline came first. Damage is recorded
// and captures are served only after the last band, so neither sees half a frame.
bool Director::continueDrawing(std::chrono::steady_clock::time_point deadline) {
    if (!m_drawing) return true;
    if (!m_compositor.drawBands(deadline)) return false;
    m_drawing = false;
    frameDrawn(m_compositor.frameDamage());
    if (m_capture.hasRequests())
        m_capture.serve(framebuffer().texture(), Platform::instance().writablePath(), m_pngWriter);
    return true;
}

void Director::finishDrawing() {
    while (!continueDrawing(std::chrono::steady_clock::time_point::max())) {
    }
}

void Director::frameDrawn(const std::vector<PixelBox>& changed) {
    if (changed.empty()) return;
    ++m_drawnFrames;
    // Frames nobody presents (headless) would pile up boxes: past a few frames' worth, the
    // next presenter simply takes everything.
    if (m_changed.size() + changed.size() > kMaxChangedBoxes) m_changedWhole = true;
    if (m_changedWhole)
        m_changed.clear();
    else
        m_changed.insert(m_changed.end(), changed.begin(), changed.end());
}

// Hands over the changes since the last call and starts afresh. When `whole` is set, the boxes may
// be empty or outdated, so the full frame has to be taken.
std::vector<PixelBox> Director::takeChangedBoxes(bool& whole) {
    whole = m_changedWhole;
    m_changedWhole = false;
    return std::exchange(m_changed, {});
}

void Director::captureScreen(std::function<void(bool, const std::string&)> done,
                             const std::string& fileName) {
    m_capture.request(std::move(done), fileName);
}

void Director::releaseLater(std::unique_ptr<Node> node) {
    m_graveyard.push_back(std::move(node));
}

void Director::reset() {
    finishDrawing();
    // A pending scene was never entered, so it is dropped without onExit, unlike the outgoing and
    // running scenes.
    m_pending.reset();
    finishTransition();
    if (m_runningOwned) {
        m_runningOwned->onExit();
        m_runningOwned.reset();
    }
    m_running = nullptr;
    m_input.clear();
    m_inputDispatcher.clear();
    m_capture.dropRequests();
    m_graveyard.clear();
    m_time = 0;
    m_sharedTime.store(0, std::memory_order_relaxed);
    m_animating = true;
    m_frameHook = nullptr;
    // A hook or a window size left by one run (or test) must not leak into the next.
    m_replaceHook = nullptr;
    m_pendingFade = m_fadeElapsed = m_fadeDuration = 0;
    m_designSize = Size(1136, 640);
    m_frameSize = Size(1136, 640);
    m_drawEveryFrame = false;
    m_animationInterval = kDefaultAnimationInterval;
    m_framebuffer.reset();
    m_compositor.forgetFrame();
    m_changed.clear();
    m_changedWhole = true;
}

} // namespace ck
