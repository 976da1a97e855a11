#pragma once

/// Where the game's overlays stand: the parent's gate, the exit question and the badges shown
/// over a scene. Shared by the scenes' overlays and the bridge's badges, which may not include
/// scenes/.
namespace overlay_depth {
/// Above the settings panel's buttons (global z 100) and anything else a scene draws.
inline constexpr float kGlobalZ = 1000;
/// Above the review prompt (z 5000), which a parent's gate may stand over.
inline constexpr int kLocalZ = 6000;
} // namespace overlay_depth
