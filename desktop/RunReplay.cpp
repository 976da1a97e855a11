/*
 * Keeps the driver of an optional replay: with an empty path both checks pass and the driver stays
 * null, while a failed check prints its line and returns false.
 */
#include "desktop/RunReplay.h"

#include "desktop/Boot.h"
#include "desktop/RunOutcome.h"

#include <cstdio>

namespace ck {

bool RunReplay::read(const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    m_driver = ReplayDriver::fromFile(path, error);
    if (m_driver) return true;
    printEndLine(error);
    return false;
}

bool RunReplay::checkScenes(Boot& boot) {
    if (!m_driver) return true;
    std::string bad = m_driver->checkSceneNames();
    if (bad.empty()) return true;
    boot.shutdown();
    printEndLine(bad);
    return false;
}

} // namespace ck
