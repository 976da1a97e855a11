#pragma once
#include "engine/base/Math.h"
#include "engine/platform/FolderLock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ck {

class SettingsStore;

/// How a run starts; filled from the command line (runners) or by a test (harness).
struct BootConfig {
    /// Headless: recording platform and audio, a temporary data folder by default, seed 1.
    /// Otherwise: SDL platform (per-user folder) and SDL_mixer audio, seed from the clock.
    bool headless = true;
    /// The writable folder. Empty: headless makes a fresh folder under the temp dir (removed at
    /// shutdown, so tests and scripts never touch the user's files); the window uses the
    /// per-user folder.
    std::string dataDir;
    /// Empty: the source tree's assets folder.
    std::string assetsDir;
    std::optional<uint64_t> seed;
    /// Write the trace to this file (empty: no file).
    std::string tracePath;
    /// Keep trace events in memory too (tests read them back).
    bool collectTrace = false;
    /// Entered at once after launch instead of the game's first scene (empty: none).
    std::string startScene;
    std::map<std::string, std::string> launchOptions;
    /// Runs after the settings store is opened and before the game launches, as if an earlier
    /// run had stored these values (written to the file; not traced).
    std::function<void(SettingsStore&)> presetSettings;
    /// The window's pixel size (the headless frame: the design size).
    Size frameSize{1136, 640};
    bool drawEveryFrame = false;
    /// A window run installs the desktop's host; a runner with a host of its own (the
    /// browser's) installs that one before `start` and turns this off.
    bool desktopHost = true;
};

struct Options;
/// What the command line says about the game's start (data, assets, seed, trace, start scene,
/// launch options); the runner adds what is its own.
BootConfig bootConfigFrom(const Options& options);

/// The outcome of `Boot::start`: empty error on success.
struct BootResult {
    std::string error;
    int exitCode = 0;
    bool ok() const { return error.empty(); }
};

/// The shared start and end of a run, used by both runners and the test harness: data folder,
/// platform, assets, audio, settings, random seed, trace, then the game's start-up. The engine
/// is made of process-wide singletons, so one run is active at a time.
class Boot {
public:
    Boot() = default;
    ~Boot() { shutdown(); }
    Boot(const Boot&) = delete;
    Boot& operator=(const Boot&) = delete;

    /// Starts the game. On failure everything done so far is undone and the result names the
    /// problem in one line (exit code 2 for bad input, 1 otherwise).
    BootResult start(const BootConfig& config);
    /// Ends the run: settings flushed, game shut down, scenes gone, audio ended, trace closed,
    /// a temporary data folder removed. Safe to call twice.
    void shutdown();

    /// Sizes the framebuffer for a window of `pixels`: the same up to 1920 × 1080, beyond that
    /// scaled down keeping its shape (SDL stretches the presented frame).
    static void fitFramebuffer(Size pixels);

    /// The assets folder `start` will use for `config`: absolute, ending with '/'.
    static std::string assetsFolder(const BootConfig& config);
    /// Starts decoding the game's first images (`gameFirstImages`) from the folder `start`
    /// will use, on the texture cache's workers, so they are ready when the first scene is
    /// built; the window calls it before it connects to the display. Silent: a missing
    /// picture is reported when the scene asks for it.
    static void decodeFirstImages(const BootConfig& config);

    bool running() const { return m_running; }
    /// The writable folder of this run, ending with '/'.
    const std::string& dataDir() const { return m_dataDir; }
    bool temporaryDataDir() const { return m_tempDir; }
    const std::string& assetsDir() const { return m_assetsDir; }
    uint64_t seed() const { return m_seed; }
    /// How many files (settings, photo, screenshots) could not be written during the run, up
    /// to its shutdown; each is logged with its path. A run that lost one ends with exit 1.
    int writeFailures() const { return m_writeFailures; }

private:
    BootResult fail(std::string error, int exitCode);

    // The steps of `start`, in its order; each undone by `shutdown`.
    BootResult resetEngine(const BootConfig& config);
    BootResult openTrace(const BootConfig& config);
    BootResult makeDataFolder(const BootConfig& config);
    BootResult installPlatform(const BootConfig& config);
    BootResult lockDataFolder(const BootConfig& config);
    BootResult findAssets(const BootConfig& config);
    BootResult installAudio(const BootConfig& config);
    BootResult openSettings(const BootConfig& config);
    BootResult seedRandomDraws(const BootConfig& config);
    BootResult applyLaunchOptions(const BootConfig& config);
    BootResult installHeadlessServices(const BootConfig& config);
    BootResult launchGame(const BootConfig& config);
    BootResult enterStartScene(const BootConfig& config);

    bool m_running = false;
    bool m_gameStarted = false;
    bool m_settingsOpen = false;
    bool m_collecting = false;
    bool m_traceFile = false;
    bool m_tempDir = false;
    bool m_hostInstalled = false;
    std::string m_dataDir;
    std::string m_assetsDir;
    uint64_t m_seed = 0;
    int m_writeFailures = 0;
    FolderLock m_lock;
};

} // namespace ck
