#pragma once

namespace ck {

/// The window's display (the X server) going away ends the game with one error line and exit
/// code 1, the stored settings written first, instead of Xlib's own multi-line exit or a hang.
/// Call once the window is open; does nothing on displays other than X11.
void endOnDisplayLoss();

/// The line written when the display is lost.
inline constexpr const char* kDisplayLostLine =
    "cupcake-kitchen: lost the display; ending the game\n";

} // namespace ck
