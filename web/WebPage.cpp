/*
 * Carries the game's requests and measurements to the page: each public function passes its
 * arguments to a small JavaScript one, which calls a hook on `Module` or appends to a list there.
 * Strings cross as C pointers and are turned into JavaScript strings before the call returns, so
 * the caller's text need only live that long.
 */
#include "web/WebPage.h"

#include <emscripten.h>

namespace ck::web {
namespace {

// clang-format off
EM_JS(void, js_show_problem, (const char* text), { Module.ckShowProblem(UTF8ToString(text)); });
// A bool crosses as 0 or 1; `!!` gives the hook a real true or false.
EM_JS(void, js_set_busy, (int busy), { Module.ckSetBusy(!!busy); });
EM_JS(int, js_online, (), { return navigator.onLine ? 1 : 0; });
// The closure drops whatever the page might pass it: ck_web_share_done takes no arguments and
// hears nothing of the outcome.
EM_JS(void, js_share, (const char* path), {
  Module.ckSharePicture(UTF8ToString(path), () => _ck_web_share_done());
});
EM_JS(void, js_sync, (), { Module.ckSyncStorage(); });
EM_JS(void, js_finished, (int code), { Module.ckFinished(code); });
EM_JS(void, js_audio_suspended, (int suspended), { Module.ckSetAudioSuspended(!!suspended); });
EM_JS(int, js_benchmarking, (), { return Module.ckBench ? 1 : 0; });
// The list for a kind is made on its first time, but `Module.ckFrameTimes` itself must already
// exist. Times 5 and 7 of kind 2 leave [5, 7] at index 2.
EM_JS(void, js_frame_time, (int kind, double ms), {
  (Module.ckFrameTimes[kind] = Module.ckFrameTimes[kind] || []).push(ms);
});
// The parameter names become the keys of the stored object, so renaming one here changes what
// readers of the list find.
EM_JS(void, js_long_step, (int step, double ms, const char* scene, double t, double began), {
  (Module.ckLongSteps = Module.ckLongSteps || []).push(
      {step, ms, scene: UTF8ToString(scene), t, began});
});
EM_JS(void, js_long_frame, (double ms, int steps, double stepsMs, double longest, double drawing,
                            double jobs, double preload, double present, const char* scene,
                            double t), {
  (Module.ckLongFrames = Module.ckLongFrames || []).push(
      {ms, steps, stepsMs, longest, drawing, jobs, preload, present, scene: UTF8ToString(scene), t});
});
// clang-format on

} // namespace

void showProblem(const std::string& text) {
    js_show_problem(text.c_str());
}
void setBusy(bool busy) {
    js_set_busy(busy);
}
bool online() {
    return js_online() != 0;
}
void sharePicture(const std::string& path) {
    js_share(path.c_str());
}
void syncStorage() {
    js_sync();
}
void finished(int exitCode) {
    js_finished(exitCode);
}
void setAudioSuspended(bool suspended) {
    js_audio_suspended(suspended);
}
bool benchmarking() {
    return js_benchmarking() != 0;
}
void frameTime(int kind, double ms) {
    js_frame_time(kind, ms);
}
void longStep(int step, double ms, const std::string& scene, double virtualSeconds, double began) {
    js_long_step(step, ms, scene.c_str(), virtualSeconds, began);
}
void longFrame(double ms, int steps, double stepsMs, double longestStepMs, double drawingMs,
               double jobsMs, double preloadMs, double presentMs, const std::string& scene,
               double virtualSeconds) {
    // Passed by position, and nearly all are doubles: two swapped arguments would still compile
    // and file the times under the wrong keys.
    js_long_frame(ms, steps, stepsMs, longestStepMs, drawingMs, jobsMs, preloadMs, presentMs,
                  scene.c_str(), virtualSeconds);
}

} // namespace ck::web
