#pragma once

namespace ck {

/// Whether this build starts worker threads of its own. The browser build has none, so it
/// needs no SharedArrayBuffer and plays from any static web server: there the PNG and settings
/// writers run in frame slices on the main thread (FrameSlices.h), pictures are decoded ahead
/// one a frame with time to spare (TextureCache::preloadOne), and the compositor's bands and a
/// PNG's segments are done one after the other on the calling thread.
#ifdef __EMSCRIPTEN__
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

} // namespace ck
