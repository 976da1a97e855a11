#pragma once
#include "desktop/Replay.h"

#include <memory>
#include <string>
#include <vector>

namespace ck {

/// Feeds a parsed replay script into the Director, frame by frame, for any runner (virtual or
/// real time). Before each frame the runner calls `pump` with the time that frame will have:
/// every command due by then is queued, in script order, each as its own event, so the
/// commands between two time-advancing ones (wait, until-scene, drag) all arrive at the start
/// of one frame. Snapshots and screenshots are queued the same way, so they happen between the
/// touches around them.
class ReplayDriver {
public:
    enum class Status { Running, Finished, Failed };

    /// `name` is how errors refer to the script (its path).
    ReplayDriver(std::vector<ReplayCommand> commands, std::string name);
    /// Reads and parses a script file; null with the error line in `error` when it cannot.
    static std::unique_ptr<ReplayDriver> fromFile(const std::string& path, std::string& error);

    /// Queues what is due in the frame stamped `frameTime`. Finished: the script is done once
    /// this frame has run (its last command, or `quit`, is in it). Failed: see `error()`.
    Status pump(double frameTime);
    /// After the frame has run: Failed when a screenshot in it could not be written.
    Status afterFrame();

    bool finished() const { return m_finished; }
    /// The run ended with `quit` (rather than at the end of the script).
    bool quitCommand() const { return m_quit; }
    /// "NAME:LINE: what went wrong", empty while all is well.
    const std::string& error() const { return m_error; }
    /// What the process exits with after a failure: 3 for an until-scene timeout, else 1.
    int exitCode() const { return m_exitCode; }

    /// An error naming the first until-scene line whose scene is not registered (empty when
    /// all are known), so a typo fails at once instead of after its timeout.
    std::string checkSceneNames() const;

private:
    enum class Active { None, Wait, UntilScene, Drag };
    /// What queued commands report back from inside the frame.
    struct Shared {
        std::string error;
    };

    void queueInstant(const ReplayCommand& c);
    bool untilSceneReached(const ReplayCommand& c) const;
    Status fail(const ReplayCommand& c, const std::string& what, int exitCode);

    std::vector<ReplayCommand> m_commands;
    std::string m_name;
    size_t m_next = 0;
    /// The command in progress is always the last one taken, m_commands[m_next - 1].
    Active m_active = Active::None;
    double m_start = 0;
    int m_dragMoves = 0;
    bool m_finished = false;
    bool m_quit = false;
    std::string m_error;
    int m_exitCode = 0;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace ck
