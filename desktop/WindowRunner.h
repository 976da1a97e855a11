#pragma once
#include "desktop/FramePacing.h"
#include "desktop/PresentMode.h"
#include "desktop/RunOutcome.h"
#include "desktop/WindowPresenter.h"
#include "engine/base/Math.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ck {

class ReplayDriver;

struct Options;

/// The game in an SDL window: 1136 × 640 at start, resizable, F11 for fullscreen. The CPU
/// framebuffer follows the window's pixel size (up to 1920 × 1080) and each new frame is shown
/// through SDL's accelerated renderer or SDL's window surface (see `PresentMode`): drawn straight
/// into the surface where it has the frame's size and layout, else copied in; in a larger window
/// only its changed rectangles are stretched in (`FrameStretch`). The mouse is
/// finger 0 while a button is held; touch screen fingers are 1000 + their index; Escape, Backspace
/// and the Android back key are the back key. Minimising sends the game to the background; frames
/// stop while it stops animation.
class WindowRunner {
public:
    WindowRunner() = default;
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    /// The whole windowed program (SDL video must be initialised): open the window, boot, run
    /// in real time until the window closes, the replay ends or `--quit-after`; shut down.
    static int main(const Options& options);

    /// Opens the window and its presenter; false with `error` saying why.
    bool open(bool fullscreen, PresentMode present, std::string& error);
    /// Makes the presenter for a window that has none yet (null, with `error` set, when the
    /// window cannot be drawn into).
    using PresenterMaker =
        std::function<std::unique_ptr<WindowPresenter>(SDL_Window* window, std::string& error)>;
    /// Opens the window with the presenter `make` gives it.
    bool open(bool fullscreen, const PresenterMaker& make, std::string& error);
    /// The window's pixel size (what the game draws at).
    Size pixelSize() const { return Size(float(m_pixelW), float(m_pixelH)); }
    SDL_Window* window() const { return m_window; }

    /// One frame without waiting: every pending event handled, then (unless the game is in
    /// the background) one step of the time since the last frame and the new frame shown.
    /// Returns false when the run ends (the window closed, the game quit, the replay ended or
    /// failed, `quitAfter`); `outcome` then holds how. The browser calls it once an animation
    /// frame; the desktop loop below adds the waiting.
    bool frame(ReplayDriver* replay, std::optional<double> quitAfter, RunOutcome& outcome);
    /// The game to the background (true) or back (false), as minimising the window does.
    void setBackground(bool background);
    /// Shows the newest drawn frame, when there is one not shown yet.
    void present();

private:
    RunOutcome run(ReplayDriver* replay, std::optional<double> quitAfter);
    /// Returns false when the event asks to quit.
    bool handle(const SDL_Event& e);
    void updateSizes();
    /// The next frame is drawn straight into the window's pixels where the presenter offers
    /// them, else into the framebuffer's own memory.
    void drawIntoWindow();
    Vec2 windowPointToDesign(float x, float y) const;
    Vec2 fingerToDesign(float nx, float ny) const;
    int fingerId(SDL_FingerID finger, bool allocate);
    void toggleFullscreen();
    void followVisibility();
    void enterBackground();
    void enterForeground();

    SDL_Window* m_window = nullptr;
    std::unique_ptr<WindowPresenter> m_presenter;
    std::vector<PixelRect> m_rects;
    int m_pixelW = 1136, m_pixelH = 640;
    int m_pointW = 1136, m_pointH = 640;
    uint64_t m_presented = 0;
    FramePacing m_pacing;
    FrameDeadline m_deadline;
    bool m_shownOnce = false;
    bool m_mouseDown = false;
    bool m_background = false;
    double m_lastStep = -1;
    std::map<SDL_FingerID, int> m_fingers;
};

} // namespace ck
