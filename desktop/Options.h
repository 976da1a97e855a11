#pragma once
#include "desktop/PresentMode.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ck {

/// The command line of the executable.
struct Options {
    bool headless = false;
    std::string tracePath;
    std::string replayPath;
    std::string startScene;
    std::string dataDir;
    std::string assetsDir;
    std::optional<uint64_t> seed;
    std::optional<double> quitAfter;
    bool fullscreen = false;
    /// How the window shows frames; unset: CK_PRESENT from the environment, else automatic.
    std::optional<PresentMode> present;
    /// Virtual seconds a headless frame advances.
    double step = 1.0 / 60;
    /// Headless: draw every frame (the window always does).
    bool draw = false;
    bool help = false;
    bool version = false;
    /// Options the game reads through LaunchOptions ("ad-config-url", "demo-ads", "autoplay",
    /// "games", "no-parental-gate", "strict-recipe", "host-online"); flags have the value "1".
    std::map<std::string, std::string> launch;

    bool autoplay() const { return launch.count("autoplay") != 0; }
};

/// The outcome of parsing: the options, or one line naming what is wrong.
struct OptionsResult {
    bool ok = false;
    Options options;
    std::string error;
    /// What the process should exit with when `ok` is false.
    int exitCode = 2;
};

/// Parses the arguments after the program name. Both "--name VALUE" and "--name=VALUE" work.
/// Never exits and never prints: the caller decides.
OptionsResult parseOptions(const std::vector<std::string>& args);

/// The usage text `--help` prints.
std::string usageText();

/// One log line for each option given that does nothing in the mode the options choose
/// (`--present` headless, `--host-online` in a window, ...), so it is not ignored in silence.
std::vector<std::string> optionsWithoutEffect(const Options& options);

/// Every option as written in the usage text, in its order: "--trace FILE", "--headless". The
/// README's option table and the manual are checked against it.
std::vector<std::string> optionSynopses();

/// The line `--version` prints: the program's name and version.
std::string versionText();

} // namespace ck
