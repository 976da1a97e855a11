#include "desktop/Boot.h"

#include "bridge/RecordingHost.h"
#include "desktop/DataFolderCheck.h"
#include "desktop/DesktopHost.h"
#include "desktop/InstalledAssets.h"
#include "desktop/Options.h"
#include "desktop/autoplay/Autoplay.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneRegistry.h"
#include "engine/net/HttpClient.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Trace.h"
#include "engine/platform/WallClock.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace ck {
namespace {

constexpr const char* kTag = "BOOT";
// Work still running at the end (a request, a capture) gets this long to post its completion.
constexpr double kShutdownJobWait = 5;

bool g_bootActive = false;

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

/// A fresh folder under the temp dir, or empty (with `why`) when none can be made.
std::string makeTempDir(std::string& why) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string templ = (base / "cupcake-kitchen-XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
        why = std::strerror(errno);
        return {};
    }
    return templ;
}

} // namespace

void Boot::fitFramebuffer(Size pixels) {
    double w = std::max(1.0, double(pixels.width)), h = std::max(1.0, double(pixels.height));
    double f = std::min({1.0, 1920.0 / w, 1080.0 / h});
    Director::instance().setFramebufferSize(std::max(1, int(std::lround(w * f))),
                                            std::max(1, int(std::lround(h * f))));
}

std::string Boot::assetsFolder(const BootConfig& config) {
    std::string assets = config.assetsDir.empty() ? defaultAssetsDir() : config.assetsDir;
    std::error_code ec;
    auto abs = std::filesystem::absolute(assets, ec);
    if (!ec) assets = abs.lexically_normal().string();
    return withSlash(assets);
}

void Boot::decodeFirstImages(const BootConfig& config) {
    // The same root `start` sets, so the decoded pictures are the ones the scene asks for.
    TextureCache& cache = TextureCache::instance();
    cache.setAssetRoot(assetsFolder(config));
    cache.preloadInBackground(gameFirstImages());
}

namespace {

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

BootConfig bootConfigFrom(const Options& options) {
    BootConfig config;
    config.headless = options.headless;
    config.dataDir = options.dataDir;
    config.assetsDir = options.assetsDir;
    config.seed = options.seed;
    config.tracePath = options.tracePath;
    config.startScene = options.startScene;
    config.launchOptions = options.launch;
    return config;
}

BootResult Boot::fail(std::string error, int exitCode) {
    shutdown();
    return {std::move(error), exitCode};
}

BootResult Boot::start(const BootConfig& config) {
    if (m_running || g_bootActive) return {"a run is already active in this process", 1};
    g_bootActive = true;
    m_running = true;
    // In this order: the trace first, so a bad settings file or a missing asset shows up in it;
    // the data folder, held, before anything is read from it or written into it; the game last.
    using Step = BootResult (Boot::*)(const BootConfig&);
    // clang-format off
    static constexpr Step kSteps[] = {
        &Boot::resetEngine,
        &Boot::openTrace,
        &Boot::makeDataFolder,
        &Boot::installPlatform,
        &Boot::lockDataFolder,
        &Boot::findAssets,
        &Boot::installAudio,
        &Boot::openSettings,
        &Boot::seedRandomDraws,
        &Boot::applyLaunchOptions,
        &Boot::installHeadlessServices,
        &Boot::launchGame,
        &Boot::enterStartScene,
    };
    // clang-format on
    for (Step step : kSteps) {
        BootResult result = (this->*step)(config);
        if (!result.ok()) return fail(std::move(result.error), result.exitCode);
    }
    return {};
}

BootResult Boot::resetEngine(const BootConfig& config) {
    clearQuitRequest();
    Director& director = Director::instance();
    director.reset();
    director.setFrameSize(config.frameSize);
    fitFramebuffer(config.frameSize);
    director.setDrawEveryFrame(config.drawEveryFrame);
    return {};
}

BootResult Boot::openTrace(const BootConfig& config) {
    Trace& trace = Trace::instance();
    // Events logged on other threads (host callbacks, HTTP workers) are stamped too.
    trace.setClock([] { return Director::instance().timeFromAnyThread(); });
    if (!config.tracePath.empty()) {
        if (!trace.open(config.tracePath))
            return {"--trace: cannot write '" + config.tracePath + "': " + trace.openError(), 2};
        m_traceFile = true;
    }
    if (config.collectTrace) {
        trace.setCollecting(true);
        m_collecting = true;
    }
    return {};
}

BootResult Boot::makeDataFolder(const BootConfig& config) {
    m_dataDir = config.dataDir;
    std::string why;
    if (!m_dataDir.empty()) {
        // Absolute from the start: paths made from it later (the end scene's photo, which the
        // texture cache would put behind the assets folder) must not depend on the current
        // folder.
        std::error_code ec;
        auto abs = std::filesystem::absolute(m_dataDir, ec);
        if (!ec) m_dataDir = abs.lexically_normal().string();
        if (!makeDirectories(m_dataDir, why))
            return {"--data-dir: cannot make the folder '" + m_dataDir + "': " + why, 1};
    } else if (config.headless) {
        m_dataDir = makeTempDir(why);
        if (m_dataDir.empty()) return {"cannot make a temporary data folder: " + why, 1};
        m_tempDir = true;
        logf(LogLevel::Debug, kTag, "[%s] temporary data folder (removed at the end)",
             m_dataDir.c_str());
    }
    return {};
}

BootResult Boot::installPlatform(const BootConfig& config) {
    if (config.headless)
        Platform::setInstance(std::make_unique<RecordingPlatform>(m_dataDir));
    else
        Platform::setInstance(std::make_unique<SdlPlatform>(m_dataDir));
    if (!config.headless && config.desktopHost) installDesktopHost();
    m_dataDir = withSlash(Platform::instance().writablePath());
    return {};
}

BootResult Boot::lockDataFolder(const BootConfig&) {
    // One game per data folder: a second one would race on the settings and the photo.
    std::string why;
    FolderLock::Result locked = m_lock.acquire(m_dataDir, why);
    if (locked == FolderLock::Result::InUse)
        return {"the data folder '" + m_dataDir +
                    "' is in use by another running game; this one does not start",
                1};
    if (locked != FolderLock::Result::Locked)
        return {"cannot use the data folder '" + m_dataDir + "': " + why, 1};
    if (std::string refused = dataFolderRefusal(m_dataDir); !refused.empty()) return {refused, 1};
    // Held by this run alone now: what a killed run's writes left behind can go.
    if (int left = AtomicFile::removeLeftovers(m_dataDir))
        logf(LogLevel::Info, kTag, "[%s] removed %d temporary files of writes cut short",
             m_dataDir.c_str(), left);
    AtomicFile::resetFailures();
    m_writeFailures = 0;
    return {};
}

BootResult Boot::findAssets(const BootConfig& config) {
    // Absolute, so nothing depends on the current folder later.
    std::string assets = config.assetsDir.empty() ? defaultAssetsDir() : config.assetsDir;
    if (!AssetSource::instance().hasFolder(assets)) {
        if (!config.assetsDir.empty()) return {"--assets: no such folder '" + assets + "'", 2};
        logf(LogLevel::Error, kTag,
             "[%s] the assets folder is missing: images and sounds will be absent", assets.c_str());
    }
    m_assetsDir = assetsFolder(config);
    TextureCache::instance().setAssetRoot(m_assetsDir);
    return {};
}

BootResult Boot::installAudio(const BootConfig& config) {
    if (config.headless) {
        auto rec = std::make_unique<RecordingAudio>();
        rec->setAssetRoot(m_assetsDir);
        setAudioEngine(std::move(rec));
    } else {
        // Without a device it logs one line and goes on silent.
        setAudioEngine(std::make_unique<SdlMixerAudio>(m_assetsDir));
    }
    return {};
}

BootResult Boot::openSettings(const BootConfig& config) {
    SettingsStore& settings = SettingsStore::instance();
    settings.setWritesInBackground(true);
    // A temporary folder goes at the end of the run: no power cut can matter to it.
    settings.setSyncToDisk(!m_tempDir);
    settings.open(m_dataDir + "settings.json");
    m_settingsOpen = true;
    if (config.presetSettings) {
        // What an earlier run would have left: in the file, but not in this run's trace.
        Trace& trace = Trace::instance();
        trace.setCollecting(false);
        config.presetSettings(settings);
        settings.flush();
        trace.setCollecting(m_collecting);
    }
    return {};
}

BootResult Boot::seedRandomDraws(const BootConfig& config) {
    if (config.seed) {
        m_seed = *config.seed;
    } else if (config.headless) {
        m_seed = 1;
    } else {
        m_seed = std::random_device{}();
        logf(LogLevel::Info, kTag, "random seed %llu (play the same again with --seed)",
             static_cast<unsigned long long>(m_seed));
    }
    seedRandom(m_seed);
    return {};
}

BootResult Boot::applyLaunchOptions(const BootConfig& config) {
    LaunchOptions& launch = LaunchOptions::instance();
    launch.clear();
    for (const auto& [k, v] : config.launchOptions)
        launch.set(k, v);
    return {};
}

BootResult Boot::installHeadlessServices(const BootConfig& config) {
    if (!config.headless) return {};
    const LaunchOptions& launch = LaunchOptions::instance();
    // A scripted run that needs the online paths (the review prompt, links): a connected
    // host and links that open, all in the trace and nothing leaving the machine.
    if (launch.has("host-online")) {
        if (auto* recording = dynamic_cast<RecordingPlatform*>(&Platform::instance()))
            recording->setLinksOpen(true);
        RecordingHost::install().addMethod("isConnected", kBoolSignature, true);
        m_hostInstalled = true;
    }
    // Headless runs are tests and tools: they reach a server only when pointed at one.
    if (!launch.has("ad-config-url"))
        HttpClient::setInstance(std::make_unique<OfflineHttpClient>());
    // Headless time is virtual, wall-clock readings too, so a trace repeats exactly.
    setWallClock(
        [] { return int64_t(1'700'000'000) + int64_t(std::floor(Director::instance().time())); });
    return {};
}

BootResult Boot::launchGame(const BootConfig&) {
    gameStartupEntry();
    m_gameStarted = true;
    Application* app = Application::getInstance();
    if (!app) return {"the game did not create its application object", 1};
    if (!app->applicationDidFinishLaunching())
        return {"the game failed to launch (applicationDidFinishLaunching)", 1};
    // QA tooling, not the game's: the game never knows it is played by a program.
    Autoplay::installIfAsked();
    return {};
}

BootResult Boot::enterStartScene(const BootConfig& config) {
    if (config.startScene.empty()) return {};
    SceneRegistry& scenes = SceneRegistry::instance();
    if (!scenes.has(config.startScene))
        return {"--start-scene: unknown scene '" + config.startScene +
                    "' (known: " + joinNames(scenes.names()) + ")",
                2};
    // Replaces the game's first scene before it was ever entered: no fade.
    Director::instance().replaceScene(scenes.create(config.startScene));
    return {};
}

void Boot::shutdown() {
    if (!m_running) return;
    MainThreadQueue& queue = MainThreadQueue::instance();
    if (!queue.waitForBackgroundJobs(kShutdownJobWait))
        logf(LogLevel::Warning, kTag, "%d background jobs still running at the end",
             queue.backgroundJobs());
    // Completions run while their scene still exists, never in a later run.
    if (m_gameStarted) queue.runPending();
    HttpClient::instance().stop();

    SettingsStore& settings = SettingsStore::instance();
    if (m_settingsOpen) settings.flush();
    // Closing the game leaves every setting on disk.
    settings.setWritesInBackground(false);
    m_settingsOpen = false;
    if (m_gameStarted) gameShutdown();
    m_gameStarted = false;
    if (m_lock.held()) m_writeFailures = AtomicFile::failures();

    // The trace ends with the game's own shutdown; what follows is only tidying up.
    Trace& trace = Trace::instance();
    if (m_traceFile) trace.close();
    if (m_collecting) trace.setCollecting(false);
    m_traceFile = m_collecting = false;

    Director::instance().reset();
    audio().end();
    setAudioEngine(nullptr);
    settings.clear();
    settings.setSyncToDisk(true);
    LaunchOptions::instance().clear();
    clearQuitRequest();

    Platform::setInstance(nullptr);
    if (m_hostInstalled) HostActivity::setInstance(nullptr);
    m_hostInstalled = false;
    HttpClient::setInstance(nullptr);
    setWallClock({});
    if (m_tempDir) {
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
        if (ec)
            logf(LogLevel::Warning, kTag, "[%s] cannot remove the temporary data folder: %s",
                 m_dataDir.c_str(), ec.message().c_str());
    }
    m_tempDir = false;
    m_lock.release();
    m_running = false;
    g_bootActive = false;
}

} // namespace ck
