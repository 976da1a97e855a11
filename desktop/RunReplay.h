#pragma once
#include "desktop/ReplayDriver.h"

#include <memory>
#include <string>

namespace ck {

class Boot;

/// The replay script a runner plays (`--replay`), read and checked the same way by both
/// runners: read before the boot so a bad file fails at once, its scene names checked once the
/// game has registered its scenes. Each failure prints its one line; the run then exits with
/// `kBadScript`.
class RunReplay {
public:
    static constexpr int kBadScript = 2;

    /// Reads the script at `path` (empty: no replay). False after printing why it cannot.
    bool read(const std::string& path);
    /// After the boot: false, with the run shut down and the bad line printed, when an
    /// until-scene names a scene that is not registered.
    bool checkScenes(Boot& boot);
    /// Null without a replay.
    ReplayDriver* driver() const { return m_driver.get(); }

private:
    std::unique_ptr<ReplayDriver> m_driver;
};

} // namespace ck
