#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace ck {

/// Replaces a whole file so that a reader (or the next launch after a crash) finds the old
/// content or the new one, never a mix: the bytes go to a fresh temporary file beside it
/// (created exclusively under a unique name, so no link or other writer is ever written
/// through), which is checked at every write, synced, closed and renamed over the final name,
/// and the folder is synced. A link at the final name is replaced, not followed; a folder,
/// device or FIFO there is refused. Every failure is logged with the path under `tag`.
class AtomicFile {
public:
    /// Without `sync` the file and its folder are not forced to the disk: still whole and
    /// never through a link, only not durable across a power cut (a folder removed at the end).
    static bool write(const std::string& path, std::string_view bytes, const char* tag,
                      bool sync = true);

    /// Removes the temporary files that writes cut short by a kill left in `dir` (only names
    /// this writer makes); call it while no write can be running there. Returns how many.
    static int removeLeftovers(const std::string& dir);

    /// How many writes have failed since the last reset: a run that lost a file does not end
    /// as a clean one.
    static int failures();
    static void resetFailures();
    /// Counts a file that was refused before any write (too big, nothing to write).
    static void countFailure();

    /// Tests make a step fail as a full disk or a broken device would ("write", "fsync",
    /// "close" or "rename"; empty for none), with the errno given.
    static void failStepForTests(std::string step, int error);
};

} // namespace ck
