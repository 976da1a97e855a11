#pragma once
#include "engine/platform/Platform.h"

#include <string>

struct SDL_Window;

namespace ck {

/// The desktop platform: SDL's per-user preferences folder (or the `--data-dir` folder),
/// SDL_OpenURL and SDL's message box. Every call is traced like the recording platform's.
class SdlPlatform : public Platform {
public:
    /// `dataDir` empty: SDL_GetPrefPath("CupcakeKitchen", "cupcake-kitchen"); otherwise that
    /// folder (made if missing). Either way the folder ends with '/'.
    explicit SdlPlatform(const std::string& dataDir = "");

    std::string writablePath() const override { return m_dir; }
    bool openURL(const std::string& url) override;
    void messageBox(const std::string& title, const std::string& text) override;

    /// The window message boxes belong to (may be null; the window must outlive its use here).
    void setWindow(SDL_Window* window) { m_window = window; }

private:
    std::string m_dir;
    SDL_Window* m_window = nullptr;
};

/// The absolute path of the executable `name` in a folder of $PATH (absolute folders only);
/// empty when there is none.
std::string findProgramOnPath(const std::string& name);

} // namespace ck
