#pragma once
#include "desktop/Boot.h"
#include "desktop/HeadlessRunner.h"
#include "desktop/RunOutcome.h"
#include "engine/core/Node.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ck {

class RecordingAudio;
class Scene;
class SettingsStore;

/// Boots the game in-process exactly like the headless runner (recording platform and audio,
/// a fresh temporary data folder unless one is given, seed 1, the trace collected in memory)
/// and lets a test drive it frame by frame on the virtual clock. The constructor steps the
/// first frame, so the start scene is running when it returns. One harness lives at a time;
/// the destructor shuts everything down so the next one starts clean.
class GameHarness {
public:
    struct Options {
        /// Empty: a fresh temporary folder, removed at the end.
        std::string dataDir;
        uint64_t seed = 1;
        /// Empty: the game's own first scene.
        std::string startScene;
        /// Values stored before launch, as an earlier run would have left them (not traced).
        std::function<void(SettingsStore&)> settings;
        /// What the command line would put in LaunchOptions ({"demo-ads", "1"}, ...).
        std::map<std::string, std::string> launch;
        /// Empty: the source tree's assets folder.
        std::string assetsDir;
        /// Draw every frame (tests of pixels); off, frames are drawn only for captures.
        bool draw = false;
        /// Also write the trace to this file.
        std::string tracePath;
    };

    static constexpr double kStep = 1.0 / 60;

    /// Throws std::runtime_error naming the problem when the game cannot start (an unknown
    /// start scene, another harness still alive).
    GameHarness();
    explicit GameHarness(const Options& options);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // --- Time --------------------------------------------------------------------------------
    /// One frame of 1/60 s (after waiting for background jobs, like the runner).
    void step();
    /// Whole frames covering `seconds` (rounded up).
    void advance(double seconds);
    /// Virtual seconds since launch.
    double time() const;

    // --- Input (delivered at the start of the next frame, each as its own event) -------------
    void down(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void up(float x, float y, int id = 0);
    void keyBack();
    /// Down in one frame, up in the next; both frames are stepped.
    void tap(float x, float y);
    /// Like the replay's drag: down, `steps` moves spread over `seconds`, up at the end point;
    /// returns after the frame of the up.
    void drag(float x1, float y1, float x2, float y2, int steps = 10, double seconds = 0.3);
    /// Runs a replay script to its end (or `quit`); the outcome carries the runner's exit code
    /// and error line. The script's name in messages is "replay".
    RunOutcome runReplay(const std::string& text);

    // --- Reading the game --------------------------------------------------------------------
    Scene* scene() const;
    /// The running scene's name ("" when none).
    std::string sceneName() const;
    bool inTransition() const;
    /// Depth-first by name in the running scene (null when absent); a level's class name finds
    /// its layer, not the scene that carries the same name.
    Node* find(const std::string& name) const;
    template <class T> T* findAs(const std::string& name) const {
        return dynamic_cast<T*>(find(name));
    }
    /// The recording audio player of this run.
    RecordingAudio& audio() const;
    /// Trace events so far, all or those whose `ev` is `ev`.
    std::vector<nlohmann::json> events(const std::string& ev = "") const;
    const std::string& dataDir() const { return m_boot.dataDir(); }

private:
    Boot m_boot;
    HeadlessRunner m_runner{kStep};
};

} // namespace ck
