#pragma once

/// The two switches every screen uses for music and sound effects: stored at once (each with
/// its own flush, as the settings panel has always done) and applied to the audio engine.

/// Music on when `on` is not 0: stores "isMusicOn", flushes, music volume 0.3 or 0.0.
void setMusicStatus(float on);
/// Effects on when `on` is not 0: stores "isSoundOn", flushes, effects volume 1.0 or 0.0.
void setSoundStatus(float on);
