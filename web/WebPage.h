#pragma once
#include <string>

namespace ck::web {

/// What the game asks of the page around it (web/shell/game.js does the work).

/// Shows a calm message over the canvas (the game could not start).
void showProblem(const std::string& text);
/// The wait cursor on (true) or off.
void setBusy(bool busy);
/// The browser's own idea of the network (navigator.onLine).
bool online();
/// Hands the picture at `path` (in the program's files) to the Web Share API with the file
/// where the browser can, as a download otherwise; the page calls ck_web_share_done() when
/// that is over.
void sharePicture(const std::string& path);
/// Writes the data folder to IndexedDB (the page runs one write at a time and queues one more).
void syncStorage();
/// Tells the page (and a test) that the run ended with `exitCode`.
void finished(int exitCode);
/// Suspends (true) or resumes the page's audio output.
void setAudioSuspended(bool suspended);
/// Whether the page measures the run (`?bench`): then each frame's main-thread time is
/// handed to it (`frameTime`), and a checking run draws every frame at the window's size.
bool benchmarking();
/// One frame's main-thread milliseconds: `kind` 0 for a game step (with its drawing), 1 for
/// showing a frame on the canvas, 2 for a whole animation frame of a play run, 3 for a picture
/// decoded ahead, 4 for a frame's share of the desktop's thread jobs (PNG and settings files,
/// the rest of a frame's drawing), 5 for a whole animation frame of a checking run.
void frameTime(int kind, double ms);
/// A measured step over a frame at 60 a second, for the page's list of long steps
/// (`Module.ckLongSteps`): its number in the run, milliseconds, the running scene, the virtual
/// clock after it and when it began on the page's clock (performance.now()).
void longStep(int step, double ms, const std::string& scene, double virtualSeconds, double began);
/// A measured checking run's animation frame over a frame at 60 a second, for the page's list
/// (`Module.ckLongFrames`): its milliseconds and where they went (the steps, the longest of
/// them, the rest of a frame's drawing, the thread jobs, pictures decoded ahead, showing it).
void longFrame(double ms, int steps, double stepsMs, double longestStepMs, double drawingMs,
               double jobsMs, double preloadMs, double presentMs, const std::string& scene,
               double virtualSeconds);

} // namespace ck::web
