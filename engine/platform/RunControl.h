#pragma once

namespace ck {

/// Lets the game end a run it drives itself (the autoplayer) without knowing which runner
/// hosts it: the window and the headless runner stop after the frame in which it was asked.
/// Safe from any thread.
void requestQuit();
bool quitRequested();
/// Forgets a request (the runner does this when a run starts).
void clearQuitRequest();

} // namespace ck
