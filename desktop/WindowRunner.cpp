/*
 * Runs the game in an SDL window: it turns SDL events into touches, back keys and background
 * changes, advances the game by real time and shows what was drawn. `main` opens the window, boots
 * the engine, calls `run` and shuts down; `run` repeats `frame` and sleeps in between. A frame
 * handles events first, then pumps the replay, steps the game and presents the result. The window
 * and pixel sizes read by `updateSizes` serve both drawing and touch positions, so `open` has to
 * succeed before the rest is used.
 */
#include "desktop/WindowRunner.h"

#include "desktop/Boot.h"
#include "desktop/DisplayLoss.h"
#include "desktop/Options.h"
#include "desktop/ReplayDriver.h"
#include "desktop/RunReplay.h"
#include "desktop/Signals.h"
#include "desktop/WindowPresenter.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ck {
namespace {

constexpr const char* kTag = "WINDOW";
constexpr int kStartWidth = 1136, kStartHeight = 640;
// The longest step in seconds: after a stall the game falls behind real time instead of jumping
// ahead.
constexpr double kMaxStep = 0.1;
// Keeps finger ids apart from the mouse, which is touch 0.
constexpr int kFingerIdBase = 1000;

double secondsNow() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

} // namespace

WindowRunner::~WindowRunner() {
    // Members are destroyed after this body, so without the reset the presenter would outlive the
    // window it was made for.
    m_presenter.reset();
    if (m_window) SDL_DestroyWindow(m_window);
}

bool WindowRunner::open(bool fullscreen, PresentMode present, std::string& error) {
    return open(
        fullscreen,
        [present](SDL_Window* window, std::string& why) {
            return WindowPresenter::create(window, present, why);
        },
        error);
}

bool WindowRunner::open(bool fullscreen, const PresenterMaker& make, std::string& error) {
    // Touches come as fingers and the mouse as the mouse, never one dressed as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint when a texture is created, so it is set before the presenter is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_window = SDL_CreateWindow(build::kProductTitle, SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, kStartWidth, kStartHeight, flags);
    if (!m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    m_presenter = make(m_window, error);
    // The window stays open here; the destructor closes it.
    if (!m_presenter) return false;
    updateSizes();
    return true;
}

void WindowRunner::updateSizes() {
    // SDL makes a new window surface for the new size, perhaps over the same memory.
    m_presenter->forgetFrameTarget();
    SDL_GetWindowSize(m_window, &m_pointW, &m_pointH);
    m_presenter->outputSize(m_pixelW, m_pixelH);
    // Without a usable pixel size, one point is taken as one pixel.
    if (m_pixelW <= 0 || m_pixelH <= 0) {
        m_pixelW = m_pointW;
        m_pixelH = m_pointH;
    }
    // No size may stay at zero: the point sizes are divisors in `windowPointToDesign`.
    m_pixelW = std::max(1, m_pixelW);
    m_pixelH = std::max(1, m_pixelH);
    m_pointW = std::max(1, m_pointW);
    m_pointH = std::max(1, m_pointH);
    Director::instance().setFrameSize(Size(float(m_pixelW), float(m_pixelH)));
    Boot::fitFramebuffer(Size(float(m_pixelW), float(m_pixelH)));
}

Vec2 WindowRunner::windowPointToDesign(float x, float y) const {
    // Mouse coordinates are in window points; the frame size is in pixels (they differ on
    // high-density screens).
    return Director::instance().windowToDesign(
        {x * float(m_pixelW) / float(m_pointW), y * float(m_pixelH) / float(m_pointH)});
}

// SDL gives finger positions as fractions of the window: 0.5 in a window 2272 pixels wide is pixel
// 1136.
Vec2 WindowRunner::fingerToDesign(float nx, float ny) const {
    return Director::instance().windowToDesign({nx * float(m_pixelW), ny * float(m_pixelH)});
}

int WindowRunner::fingerId(SDL_FingerID finger, bool allocate) {
    auto it = m_fingers.find(finger);
    if (it != m_fingers.end()) return it->second;
    // A finger whose press was not seen gets -1, and its moves and release are dropped by
    // `handle`.
    if (!allocate) return -1;
    // The lowest index no finger holds, so ids stay small and are reused.
    int id = kFingerIdBase;
    // If 1000 and 1001 are held and 1000 lifts, the next finger gets 1000 again.
    for (;; ++id) {
        bool taken = false;
        for (auto& entry : m_fingers)
            taken = taken || entry.second == id;
        if (!taken) break;
    }
    m_fingers[finger] = id;
    return id;
}

void WindowRunner::toggleFullscreen() {
    // The mask includes the plain fullscreen bit, so either kind of fullscreen counts as full.
    bool full = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        logf(LogLevel::Warning, kTag, "cannot switch fullscreen: %s", SDL_GetError());
    // Runs after a failed switch too; the sizes are simply read again.
    updateSizes();
}

void WindowRunner::enterBackground() {
    // Several events can report the same change, so the application is told once per trip to the
    // background.
    if (m_background) return;
    m_background = true;
    Director& d = Director::instance();
    // The release may not arrive once the window is gone from view. Cancelling ends the touch now,
    // and with `m_mouseDown` cleared a late release is ignored.
    if (m_mouseDown) d.queueTouchCancelled(0, {});
    m_mouseDown = false;
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
    // A game in the background may be ended without another word: its settings go to disk now.
    SettingsStore::instance().waitForWrites();
}

void WindowRunner::followVisibility() {
    // The window's state now, not the event's: X11 may report a window hidden and shown again
    // while it is being mapped, and that flicker is no trip to the background.
    bool hidden = SDL_GetWindowFlags(m_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED);
    if (hidden)
        enterBackground();
    else
        enterForeground();
}

void WindowRunner::enterForeground() {
    if (!m_background) return;
    m_background = false;
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

bool WindowRunner::handle(const SDL_Event& e) {
    Director& d = Director::instance();
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            updateSizes();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            followVisibility();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // Zero makes `present` treat the last frame as not shown yet and hand it over whole,
            // even if the game draws nothing new.
            m_presented = 0;
            break; // draw the last frame again
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (m_mouseDown) d.queueTouchCancelled(0, {});
            m_mouseDown = false;
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL made from touches are skipped, as the finger events already report
        // them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (m_mouseDown) break;
        m_mouseDown = true;
        d.queueTouchBegan(0, windowPointToDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
        d.queueTouchMoved(0, windowPointToDesign(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (!m_mouseDown) break;
        m_mouseDown = false;
        d.queueTouchEnded(0, windowPointToDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_FINGERDOWN:
        d.queueTouchBegan(fingerId(e.tfinger.fingerId, true),
                          fingerToDesign(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        if (int id = fingerId(e.tfinger.fingerId, false); id >= 0)
            d.queueTouchMoved(id, fingerToDesign(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERUP:
        if (int id = fingerId(e.tfinger.fingerId, false); id >= 0) {
            d.queueTouchEnded(id, fingerToDesign(e.tfinger.x, e.tfinger.y));
            // Forgotten only after the end is queued under its id, which then becomes free for
            // another finger.
            m_fingers.erase(e.tfinger.fingerId);
        }
        break;
    case SDL_KEYDOWN:
        // Key repeat is ignored, or holding F11 would keep switching back and forth.
        if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) toggleFullscreen();
        break;
    case SDL_KEYUP:
        switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_BACKSPACE:
        case SDL_SCANCODE_AC_BACK:
            // Sent on release, so a held key counts once.
            d.queueKeyReleased(KeyCode::Back);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return true;
}

void WindowRunner::present() {
    Director& d = Director::instance();
    if (d.drawnFrames() == 0) return;
    if (m_presented == d.drawnFrames()) return;
    bool whole = false;
    // Asked for only after both early returns, so a call that shows nothing takes no boxes.
    std::vector<PixelBox> changed = d.takeChangedBoxes(whole);
    m_rects.clear();
    for (const PixelBox& b : changed)
        m_rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    // Exposed (or never shown): all of it.
    m_presenter->present(d.framebuffer().texture(), m_rects, whole || m_presented == 0);
    m_pacing.presented();
    if (!m_shownOnce)
        logf(LogLevel::Info, kTag, "first frame presented (%s path)", m_presenter->pathName());
    m_shownOnce = true;
    m_presented = d.drawnFrames();
}

void WindowRunner::drawIntoWindow() {
    Director& d = Director::instance();
    const Framebuffer& fb = d.framebuffer();
    // A null target sends the drawing to the framebuffer's own memory. The target is asked for
    // again each frame because an earlier one may have been freed.
    d.drawInto(m_presenter->frameTarget(fb.width(), fb.height()));
}

void WindowRunner::setBackground(bool background) {
    if (background)
        enterBackground();
    else
        enterForeground();
}

bool WindowRunner::frame(ReplayDriver* replay, std::optional<double> quitAfter,
                         RunOutcome& outcome) {
    Director& d = Director::instance();
    // The first frame counts as an ordinary one, not as the instant since the window opened.
    if (m_lastStep < 0) m_lastStep = secondsNow() - d.animationInterval();
    // Time in the background is no time of the game's.
    const bool wasAnimating = d.isAnimating();
    // `wasAnimating` is read before the events, since one of them may bring the game back during
    // this very call.
    if (!wasAnimating) m_pacing.pause();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!handle(e)) return false;
    if (quitRequested()) return false;
    // The clock restarts here, so the first step after a pause covers almost no time.
    if (!wasAnimating) m_lastStep = secondsNow();
    if (!d.isAnimating()) {
        // An exposed window still gets its last frame while the game stands still.
        present();
        return true;
    }

    double now = secondsNow();
    // If the last step was at 10.0 and it is now 12.5, the step is 0.1, not 2.5.
    double dt = std::clamp(now - m_lastStep, 0.0, kMaxStep);
    m_lastStep = now;
    ReplayDriver::Status status = ReplayDriver::Status::Running;
    // The replay gets the time this step will reach, before the step is made.
    if (replay) status = replay->pump(d.time() + dt);
    if (status == ReplayDriver::Status::Failed) {
        outcome = {replay->exitCode(), replay->error()};
        return false;
    }
    // Comes after the events, as a resize among them makes the presenter forget its target, and
    // before the step that draws.
    drawIntoWindow();
    d.step(dt);
    m_pacing.stepped(now);
    if (replay) status = replay->afterFrame();
    if (status == ReplayDriver::Status::Failed) {
        outcome = {replay->exitCode(), replay->error()};
        return false;
    }
    // Shown before the end checks, so the last frame of a finished run still reaches the window.
    present();
    if (status == ReplayDriver::Status::Finished || quitRequested()) return false;
    // The small margin absorbs rounding in the summed time: ten steps of 0.1 add up to slightly
    // less than 1.0.
    if (quitAfter && d.time() + 1e-9 >= *quitAfter) return false;
    return true;
}

RunOutcome WindowRunner::run(ReplayDriver* replay, std::optional<double> quitAfter) {
    Director& d = Director::instance();
    RunOutcome outcome;
    for (;;) {
        // Nothing to step while the game is in the background: sleep until something happens.
        // (The event stays queued for the frame.)
        if (!d.isAnimating()) {
            m_deadline.reset();
            // The wait ends after 100 ms even without an event, so that `frame` notices a quit
            // requested by other means.
            SDL_WaitEventTimeout(nullptr, 100);
        }
        if (!frame(replay, quitAfter, outcome)) break;
        if (!d.isAnimating()) continue;
        // Vsync may already have paced us; otherwise sleep until the next frame is due (the
        // game's animation interval after this one was).
        const double wait = m_deadline.waitAfterFrame(secondsNow(), d.animationInterval());
        // The fraction of a millisecond is dropped: a wait of 0.0165 s asks for 16 ms, and one
        // below 1 ms for none.
        if (wait > 0) SDL_Delay(Uint32(wait * 1000));
    }
    if (!outcome.ok()) return outcome;
    return endedRun();
}

int WindowRunner::main(const Options& options) {
    RunReplay replay;
    // Read before the window opens, so a bad script ends the program without showing one.
    if (!replay.read(options.replayPath)) return RunReplay::kBadScript;

    PresentMode present = PresentMode::Auto;
    // The command line wins over the environment variable, which is not even read then.
    if (options.present) {
        present = *options.present;
    } else if (const char* env = std::getenv("CK_PRESENT"); env && *env) {
        if (!parsePresentMode(env, present))
            logf(LogLevel::Warning, kTag,
                 "CK_PRESENT='%s' is not auto, software or accelerated; choosing automatically",
                 clipForLog(env).c_str());
    }
    // Declared before `boot`, so on each return path `boot` is destroyed first, while the window
    // still exists.
    WindowRunner runner;
    std::string error;
    if (!runner.open(options.fullscreen, present, error)) {
        printEndLine("cupcake-kitchen: " + error);
        return 1;
    }

    for (const std::string& line : optionsWithoutEffect(options))
        logMessage(LogLevel::Warning, kTag, line);
    BootConfig config = bootConfigFrom(options);
    config.headless = false;
    // The size the window really got, which may differ from the start size in fullscreen or on a
    // high-density screen.
    config.frameSize = Size(float(runner.m_pixelW), float(runner.m_pixelH));
    config.drawEveryFrame = true;
    Boot boot;
    BootResult booted = boot.start(config);
    if (!booted.ok()) {
        printEndLine("cupcake-kitchen: " + booted.error);
        return booted.exitCode;
    }
    if (auto* sdl = dynamic_cast<SdlPlatform*>(&Platform::instance()))
        sdl->setWindow(runner.m_window);
    if (!replay.checkScenes(boot)) return RunReplay::kBadScript;

    endOnDisplayLoss();
    RunOutcome outcome;
    {
        // The scope reaches past `shutdown`, so the signal object is still alive while the game
        // shuts down.
        QuitOnSignals signals;
        outcome = runner.run(replay.driver(), options.quitAfter);
        logf(LogLevel::Info, kTag, "%s", runner.m_pacing.summary(secondsNow()).c_str());
        // The platform lets go of the window before `runner` destroys it.
        if (auto* sdl = dynamic_cast<SdlPlatform*>(&Platform::instance())) sdl->setWindow(nullptr);
        boot.shutdown();
    }
    // Signals, trace errors and failed writes are added only now, since shutting down can still
    // bring some of them about.
    outcome = QuitOnSignals::withSignal(outcome);
    outcome = withTraceFailure(outcome, Trace::instance().writeError());
    outcome = withWriteFailures(outcome, boot.writeFailures());
    if (!outcome.ok()) printEndLine(outcome.error);
    return outcome.exitCode;
}

} // namespace ck
