#pragma once
#include <string>

namespace ck {

/// Where the game reads its assets when `--assets` names no folder. An installed game reads
/// only its installed assets, found from the executable's own folder (so a moved install works
/// too), e.g. games/cupcake-kitchen -> share/cupcake-kitchen, whether or not they are there: a
/// missing folder is then named in the log, never replaced by another. Only the programs of
/// the build tree itself (the game and the test programs, uninstalled) read the source tree's
/// assets/.
std::string defaultAssetsDir();

/// Whether the program at `exe` is one of the build tree's own (in the build folder or a folder
/// below it, as the test programs are) rather than an installed copy elsewhere.
bool isBuildTreeProgram(const std::string& exe);

} // namespace ck
