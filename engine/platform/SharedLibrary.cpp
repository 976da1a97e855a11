/*
 * Thin wrappers over the POSIX dynamic loader, with null as the failure result.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace ck {

void* openSharedLibrary(const std::string& file, std::string& error) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        // Reading dlerror also clears it, so the result is kept.
        const char* why = dlerror();
        error = why ? why : "cannot be loaded";
    }
    return library;
}

void* sharedLibrarySymbol(void* library, const char* name) {
    return dlsym(library, name);
}

} // namespace ck
