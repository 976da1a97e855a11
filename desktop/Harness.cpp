/*
 * Drives the booted game for a test, stepping it through the same HeadlessRunner as a headless run
 * from the command line. The constructor boots and the destructor shuts down; in between, down,
 * move, up and keyBack only queue events on the Director, so nothing reacts before the next step.
 * tap and drag step frames themselves, and runReplay does so once its script is accepted. Reads go
 * to the shared Director and Trace and show the state after the last frame.
 */
#include "desktop/Harness.h"

#include "desktop/Replay.h"
#include "desktop/ReplayDriver.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Trace.h"

#include <cmath>
#include <stdexcept>

namespace ck {

GameHarness::GameHarness() : GameHarness(Options{}) {}

GameHarness::GameHarness(const Options& options) {
    BootConfig config;
    config.headless = true;
    config.dataDir = options.dataDir;
    config.assetsDir = options.assetsDir;
    config.seed = options.seed;
    config.tracePath = options.tracePath;
    config.collectTrace = true;
    config.startScene = options.startScene;
    config.launchOptions = options.launch;
    config.presetSettings = options.settings;
    config.drawEveryFrame = options.draw;
    // Must come before start: it drops what an earlier run left in the shared Trace, while the
    // events of this boot are kept.
    Trace::instance().clearEvents();
    BootResult booted = m_boot.start(config);
    if (!booted.ok()) throw std::runtime_error("GameHarness: " + booted.error);
    step();
}

GameHarness::~GameHarness() {
    m_boot.shutdown();
    // Cleared after shutdown, so events traced while closing go as well.
    Trace::instance().clearEvents();
    Trace::instance().setCollecting(false);
}

void GameHarness::step() {
    m_runner.frame(nullptr);
}

// advance(0.5) steps 30 frames; advance(0.51) is 30.6 frames and steps 31. Zero, negative and NaN
// step none.
void GameHarness::advance(double seconds) {
    if (!(seconds > 0)) return;
    // A hair under a whole number of frames is that number, not one more.
    long frames = long(std::ceil(seconds / kStep - 1e-6));
    for (long i = 0; i < frames; ++i)
        step();
}

double GameHarness::time() const {
    return Director::instance().time();
}

void GameHarness::down(float x, float y, int id) {
    Director::instance().queueTouchBegan(id, {x, y});
}
void GameHarness::move(float x, float y, int id) {
    Director::instance().queueTouchMoved(id, {x, y});
}
void GameHarness::up(float x, float y, int id) {
    Director::instance().queueTouchEnded(id, {x, y});
}
void GameHarness::keyBack() {
    Director::instance().queueKeyReleased(KeyCode::Back);
}

void GameHarness::tap(float x, float y) {
    down(x, y);
    step();
    up(x, y);
    step();
}

// Runs a one-command replay, so a drag here and one in a script take the same path. A steps value
// outside 1 to kMaxDragSteps is clamped, and negative or NaN seconds become 0.
void GameHarness::drag(float x1, float y1, float x2, float y2, int steps, double seconds) {
    ReplayCommand c;
    c.kind = ReplayCommand::Kind::Drag;
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.steps = std::clamp(steps, 1, kMaxDragSteps);
    c.seconds = seconds > 0 ? seconds : 0;
    ReplayDriver driver({c}, "drag");
    while (m_runner.frame(&driver) == ReplayDriver::Status::Running) {
    }
}

// A script that does not parse or names a bad scene gives exit code 2 before any frame is stepped.
// There is no time limit on the run.
RunOutcome GameHarness::runReplay(const std::string& text) {
    ReplayParseResult parsed = parseReplay(text, "replay");
    if (!parsed.ok()) return {2, parsed.error};
    ReplayDriver driver(std::move(parsed.commands), "replay");
    if (std::string bad = driver.checkSceneNames(); !bad.empty()) return {2, bad};
    return m_runner.run(&driver, std::nullopt);
}

Scene* GameHarness::scene() const {
    return Director::instance().getRunningScene();
}

std::string GameHarness::sceneName() const {
    Scene* s = scene();
    return s ? s->getName() : std::string();
}

bool GameHarness::inTransition() const {
    return Director::instance().isTransitionRunning();
}

Node* GameHarness::find(const std::string& name) const {
    Scene* s = scene();
    if (!s) return nullptr;
    // The scene carries its layer's class name too; the layer is what a test wants.
    for (Node* child : s->getChildren())
        if (Node* hit = child->findByName(name)) return hit;
    return s->getName() == name ? s : nullptr;
}

RecordingAudio& GameHarness::audio() const {
    // The ck:: is needed: inside the class, plain audio() would name this method.
    auto* rec = dynamic_cast<RecordingAudio*>(&ck::audio());
    if (!rec) throw std::logic_error("GameHarness: the audio player is not the recording one");
    return *rec;
}

std::vector<nlohmann::json> GameHarness::events(const std::string& ev) const {
    std::vector<nlohmann::json> all = Trace::instance().events();
    if (ev.empty()) return all;
    std::vector<nlohmann::json> out;
    // An event without an "ev" field reads as "" here, so it never matches.
    for (auto& e : all)
        if (e.value("ev", "") == ev) out.push_back(std::move(e));
    return out;
}

} // namespace ck
