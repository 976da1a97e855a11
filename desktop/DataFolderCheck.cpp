/*
 * Turns a failed write test of the data folder into the one line that refuses the run, naming
 * folder and reason.
 */
#include "desktop/DataFolderCheck.h"

#include "engine/platform/LogText.h"
#include "engine/platform/WritableFolder.h"

namespace ck {

std::string dataFolderRefusal(const std::string& dir) {
    const std::string why = folderWriteProblem(dir);
    if (why.empty()) return {};
    return "cannot write into the data folder '" + pathForLog(dir) + "' (" + why +
           "): nothing could be saved; this game does not start";
}

} // namespace ck
