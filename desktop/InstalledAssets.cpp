/*
 * Joins the relative path set at build time to the folder of the running executable; a failed
 * lookup or a missing folder gives an empty string.
 */
#include "desktop/InstalledAssets.h"

#include <filesystem>
#include <system_error>

namespace ck {

std::string installedAssetsDir() {
#ifdef CK_ASSETS_FROM_EXE
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path dir = (exe.parent_path() / CK_ASSETS_FROM_EXE).lexically_normal();
    if (std::filesystem::is_directory(dir, ec)) return dir.string();
#endif
    return {};
}

} // namespace ck
