#pragma once
#include <string>

namespace ck {

/// Opens a shared library for the rest of the process (never closed: libraries such as libcurl
/// cannot be unloaded safely), its symbols global so that what it depends on resolves as if
/// it had been linked. Null, with `error` set to the loader's reason, when it cannot be.
void* openSharedLibrary(const std::string& file, std::string& error);

/// The address of `name` in `library`, or null.
void* sharedLibrarySymbol(void* library, const char* name);

/// Sets `function` to `name` from `library`; false, with `error` "has no NAME (NEEDS)", when
/// the library lacks it (`needs` says which version would have it).
template <typename Function>
bool findFunction(void* library, const char* name, Function& function, std::string& error,
                  const char* needs) {
    function = reinterpret_cast<Function>(sharedLibrarySymbol(library, name));
    if (!function) error = std::string("has no ") + name + " (" + needs + ")";
    return function != nullptr;
}

} // namespace ck
