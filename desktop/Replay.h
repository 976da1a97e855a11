#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ck {

/// One line of a replay script.
///
///   down X Y [FINGER] | move X Y [FINGER] | up X Y [FINGER]
///                                       a finger (id FINGER, 0 when left out) at design
///                                       point (X, Y): x from the left, y up from the bottom
///   key back                            the back key
///   snapshot LABEL                      a `snapshot` trace event of the running scene
///   screenshot FILE                     draws the frame and writes it as PNG
///   wait SECONDS                        lets time pass
///   until-scene NAME [TIMEOUT]          waits for that scene, no transition (default 30 s)
///   drag X1 Y1 X2 Y2 [STEPS] [SECONDS]  down, STEPS moves (10) over SECONDS (0.3), up
///   quit                                ends the run
///
/// `#` starts a comment (at the start of a line or after a space); blank lines are fine.
/// LABEL and FILE are the rest of the line, so they may hold spaces; a LABEL is clipped to
/// `kMaxReplayLabel` bytes, a FILE longer than `kMaxReplayFileName` is an error.
struct ReplayCommand {
    enum class Kind { Down, Move, Up, KeyBack, Snapshot, Screenshot, Wait, UntilScene, Drag, Quit };
    Kind kind = Kind::Quit;
    /// 1-based line in the script, for error messages.
    int line = 0;
    float x = 0, y = 0;   // down, move, up; drag's start
    int finger = 0;       // down, move, up
    float x2 = 0, y2 = 0; // drag's end
    int steps = 10;       // drag
    double seconds = 0;   // wait; until-scene's timeout; drag's duration
    std::string text;     // snapshot label, screenshot file, until-scene name
};

struct ReplayParseResult {
    std::vector<ReplayCommand> commands;
    /// Empty on success, else "NAME:LINE: what is wrong".
    std::string error;
    bool ok() const { return error.empty(); }
};

constexpr double kDefaultUntilSceneTimeout = 30;
/// Finger ids a script may use (the window gives real fingers 1000 and up).
constexpr int kMaxReplayFinger = 999;
constexpr int kDefaultDragSteps = 10;
constexpr double kDefaultDragSeconds = 0.3;
/// A snapshot label (and an until-scene name) is kept to this many bytes, clipped as a log
/// line clips quoted text: scene names are a few bytes, labels a few words.
constexpr size_t kMaxReplayLabel = 200;
/// A screenshot's FILE longer than this is refused: no system takes a longer path.
constexpr size_t kMaxReplayFileName = 4096;
/// More moves than this in one drag is a typo, and would flood a single frame.
constexpr int kMaxDragSteps = 10000;

/// Parses a whole script. `name` is how errors refer to it ("replay.txt:12: unknown command
/// 'jump'"). Pure: no files, no engine state; any input gives commands or one error.
ReplayParseResult parseReplay(std::string_view text, std::string_view name);

/// Reads and parses a script file; a file that cannot be read is an error naming it.
ReplayParseResult loadReplayFile(const std::string& path);

/// The name a command is written with ("until-scene").
const char* replayCommandName(ReplayCommand::Kind kind);

} // namespace ck
