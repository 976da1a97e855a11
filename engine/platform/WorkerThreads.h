#pragma once

namespace ck {

/// Whether this build starts worker threads of its own. The browser build has none, so it
/// needs no SharedArrayBuffer and plays from any static web server: the work desktop builds
/// hand to a worker (settings and PNG files, picture decoding, PNG segments) runs on the
/// calling thread there, one piece where the worker would have taken it.
#ifdef __EMSCRIPTEN__
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

} // namespace ck
