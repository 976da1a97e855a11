#pragma once
#include <string>

namespace ck {

/// The assets folder of an installed game: found from the executable's own folder (so a
/// moved install works too), e.g. games/cupcake-kitchen -> share/cupcake-kitchen. Empty when
/// there is none there, as in the build tree, which then reads the source tree's assets.
std::string installedAssetsDir();

} // namespace ck
