/*
 * Chooses the assets folder from the running executable's path: a build-tree program, or one whose
 * path cannot be read, gets the compiled-in source folder, others a path relative to their own
 * folder; where neither applies, the result is empty.
 */
#include "desktop/InstalledAssets.h"

#include <filesystem>
#include <system_error>

namespace ck {

namespace fs = std::filesystem;

bool isBuildTreeProgram(const std::string& exe) {
#ifdef CK_BUILD_TREE_DIR
    std::error_code ec;
    fs::path build = fs::weakly_canonical(CK_BUILD_TREE_DIR, ec);
    if (ec) return false;
    fs::path dir = fs::weakly_canonical(fs::path(exe).parent_path(), ec);
    if (ec) return false;
    // The game lies in the build folder, the test programs in folders below it.
    for (fs::path at = dir; !at.empty(); at = at.parent_path()) {
        if (at == build) return true;
        // The root is its own parent, so the walk would never end without this.
        if (at == at.parent_path()) break;
    }
    return false;
#else
    (void)exe;
    return false;
#endif
}

std::string defaultAssetsDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
#ifdef CK_SOURCE_ASSETS_DIR
    if (ec || isBuildTreeProgram(exe.string())) return CK_SOURCE_ASSETS_DIR;
#endif
#ifdef CK_ASSETS_FROM_EXE
    if (!ec) return (exe.parent_path() / CK_ASSETS_FROM_EXE).lexically_normal().string();
#endif
    return {};
}

} // namespace ck
