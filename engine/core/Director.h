#pragma once
#include "engine/base/Math.h"
#include "engine/core/EventListener.h"
#include "engine/core/InputDispatcher.h"
#include "engine/render/Compositor.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/PngWriter.h"
#include "engine/render/ScreenCapture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ck {

class Node;
class Scene;

/// The scene manager and frame loop. One frame, in order: pending scene change, input,
/// main-thread queue, actions, timers, particles, draw, then nodes removed during the frame
/// are destroyed. Time is whatever the caller passes to `step` (real or virtual). Input goes
/// out through an `InputDispatcher`, a `Compositor` draws the frame and the fade's veil, and a
/// `ScreenCapture` hands frames to the `PngWriter`'s one worker.
class Director {
public:
    static Director& instance();
    /// 60 frames a second, until the game sets its own.
    static constexpr double kDefaultAnimationInterval = 1.0 / 60;

    // --- View and design space --------------------------------------------------------------
    Size designSize() const { return m_designSize; }
    /// Design space fills the window in both directions (stretched if the aspects differ).
    void setDesignResolutionSize(Size size);
    /// The window's size in pixels (the runner keeps it current).
    Size frameSize() const { return m_frameSize; }
    void setFrameSize(Size pixels);
    /// A window pixel (y down from the top) as a design point (y up).
    Vec2 windowToDesign(Vec2 pixel) const;
    /// The time the window runner gives each frame (it sleeps out what a frame leaves).
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double animationInterval() const { return m_animationInterval; }
    /// Background: the runner stops stepping frames while animation is stopped.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }

    // --- Scenes -----------------------------------------------------------------------------
    void runWithScene(std::unique_ptr<Scene> scene);
    /// Replaces the running scene at the start of the next frame.
    void replaceScene(std::unique_ptr<Scene> scene);
    /// Same, through black over `seconds`; both scenes run meanwhile; no touch is delivered.
    void replaceSceneWithFade(std::unique_ptr<Scene> scene, double seconds = 0.5);
    Scene* getRunningScene() const { return m_running; }
    bool isTransitionRunning() const { return m_outgoing != nullptr; }
    bool hasPendingScene() const { return m_pending != nullptr; }
    /// Called on every replacement with the outgoing (maybe null) and the incoming scene.
    void setReplaceHook(std::function<void(Scene*, Scene*)> hook) {
        m_replaceHook = std::move(hook);
    }
    /// Called at the start of every frame, after a pending scene change and before input is
    /// delivered (input it queues arrives in that frame). An empty function removes it.
    void setFrameHook(std::function<void()> hook) { m_frameHook = std::move(hook); }

    // --- Frames -----------------------------------------------------------------------------
    void step(double dt);
    double time() const { return m_time; }
    /// The same time for other threads (the trace stamps their events with it).
    double timeFromAnyThread() const { return m_sharedTime.load(std::memory_order_relaxed); }
    uint64_t frameIndex() const { return m_frame; }
    /// True while actions, timers and particles are being stepped.
    bool inUpdatePhase() const { return m_inUpdate; }

    // --- Input (delivered at the start of the next frame, each as its own event) -------------
    void queueTouchBegan(int id, Vec2 designPoint);
    void queueTouchMoved(int id, Vec2 designPoint);
    void queueTouchEnded(int id, Vec2 designPoint);
    void queueTouchCancelled(int id, Vec2 designPoint);
    void queueKeyReleased(KeyCode key);
    /// Runs `fn` at the start of the next frame between the input events queued around it.
    void queueCommand(std::function<void()> fn);

    // --- Drawing ----------------------------------------------------------------------------
    /// Draw every frame (window, headless with drawing) or only when a capture asks.
    void setDrawEveryFrame(bool on) { m_drawEveryFrame = on; }
    /// The framebuffer follows the window's pixel size up to 1920 × 1080.
    void setFramebufferSize(int width, int height);
    /// Draws the next frames straight into `target` (pixels a window keeps shown) when it has
    /// the framebuffer's size; null, or another size, goes back to memory of the framebuffer's
    /// own. A new target is drawn whole.
    void drawInto(std::shared_ptr<Texture> target);
    Framebuffer& framebuffer();
    Compositor& compositor() { return m_compositor; }
    /// Draws the running scene (and a fade) into the framebuffer now, redrawing only what
    /// changed since the frame before (the compositor's `drawFrame`); whole when it returns, even
    /// where steps draw in slices.
    void drawFrame();
    /// Where there are no threads for the compositor's bands: each frame's drawing is begun in
    /// its step and finished by `continueDrawing` in later animation frames, so no one frame
    /// pays for a whole redraw. Until it is whole the frame is not counted as drawn (nothing
    /// presents it) and a capture waits; the next step, any other drawing or a new
    /// framebuffer finishes it first.
    void setDrawsInSlices(bool on) { m_drawsInSlices = on; }
    /// Draws more of a frame begun in slices until `deadline` (a band at least); true when no
    /// frame is left unfinished.
    bool continueDrawing(std::chrono::steady_clock::time_point deadline);
    bool drawing() const { return m_drawing; }
    /// The latest a step's own share of drawing in slices may run (the runner's animation
    /// frame ends its share there); a band is drawn at least.
    void setDrawDeadline(std::chrono::steady_clock::time_point deadline) {
        m_drawDeadline = deadline;
    }
    /// Time the step gives to the drawing of its frame in slices; the rest comes later.
    static constexpr std::chrono::microseconds kDrawShare{6000};
    /// Frames drawn so far that changed a pixel (the window presents each new one).
    uint64_t drawnFrames() const { return m_drawnFrames; }
    /// The framebuffer boxes changed since the last call (all of it when `whole` comes back
    /// true: the first frame, a new framebuffer, more changes than are worth listing).
    std::vector<PixelBox> takeChangedBoxes(bool& whole);
    /// Reads the next drawn frame, writes `fileName` into the writable directory on the PNG
    /// writer's worker and calls back on the main thread with success and the full path.
    void captureScreen(std::function<void(bool, const std::string&)> done,
                       const std::string& fileName);
    /// The one worker that writes captures and render textures saved in the background.
    PngWriter& pngWriter() { return m_pngWriter; }

    // --- Ownership --------------------------------------------------------------------------
    /// Keeps a detached node until the end of the frame.
    void releaseLater(std::unique_ptr<Node> node);
    /// Ends every scene and forgets all state (tests, and the end of a run).
    void reset();

private:
    Director();
    struct InputEvent {
        enum Kind { Touch, Key, Command } kind;
        TouchPhase phase = TouchPhase::Began;
        int id = 0;
        Vec2 point;
        KeyCode key = KeyCode::Other;
        std::function<void()> fn;
    };
    void applyPendingScene();
    /// The step's drawing: whole, or begun in slices.
    void beginDrawing();
    void finishDrawing();
    void frameDrawn(const std::vector<PixelBox>& changed);
    void finishTransition();
    void dispatch(const InputEvent& e);
    void queueTouch(TouchPhase phase, int id, Vec2 designPoint);

    Size m_designSize{1136, 640};
    Size m_frameSize{1136, 640};
    double m_animationInterval = kDefaultAnimationInterval;
    bool m_animating = true;

    std::unique_ptr<Scene> m_runningOwned;
    Scene* m_running = nullptr;
    std::unique_ptr<Scene> m_pending;
    double m_pendingFade = 0;
    std::unique_ptr<Scene> m_outgoing;
    double m_fadeElapsed = 0, m_fadeDuration = 0;
    std::function<void(Scene*, Scene*)> m_replaceHook;
    std::function<void()> m_frameHook;

    double m_time = 0;
    std::atomic<double> m_sharedTime{0};
    uint64_t m_frame = 1;
    bool m_inUpdate = false;

    std::vector<InputEvent> m_input;
    InputDispatcher m_inputDispatcher;

    bool m_drawEveryFrame = false;
    std::unique_ptr<Framebuffer> m_framebuffer;
    Compositor m_compositor;
    uint64_t m_drawnFrames = 0;
    bool m_drawsInSlices = false;
    bool m_drawing = false; // a frame begun in slices is not whole yet
    std::chrono::steady_clock::time_point m_drawDeadline =
        std::chrono::steady_clock::time_point::max();
    std::vector<PixelBox> m_changed; // since takeChangedBoxes
    bool m_changedWhole = true;
    PngWriter m_pngWriter;
    ScreenCapture m_capture;

    std::vector<std::unique_ptr<Node>> m_graveyard;
};

} // namespace ck
