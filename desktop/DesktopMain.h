#pragma once

namespace ck {

/// The desktop game's whole run from its command line: options, then the headless or the
/// window runner. `main` is only this, so a test program can register more scenes first.
int desktopMain(int argc, char** argv);

} // namespace ck
