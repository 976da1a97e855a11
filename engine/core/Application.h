#pragma once
#include <string>
#include <vector>

namespace ck {

/// The engine's application type: the game derives from it. The platform glue calls the
/// game's start-up entry (`gameStartupEntry`), then `applicationDidFinishLaunching` once when
/// the engine is ready, and the background/foreground hooks as the app is hidden and shown.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The live instance, or null.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

/// Implemented by the game: logs its start line and creates the application object, kept in a
/// static owner for the life of the process (a second call replaces the first instance).
void gameStartupEntry();

/// Implemented by the game: deletes the application object (the end of a run, and tests).
void gameShutdown();

/// Implemented by the game: the images its first scene shows (names under the assets
/// folder), which a runner may decode before the engine is up.
std::vector<std::string> gameFirstImages();

} // namespace ck
