#pragma once

// --- Names other code finds the nodes every level has by (the autoplayer) -------------------
/// The chrome LevelBase builds around each level's own nodes.
namespace level_names {
inline constexpr const char* background = "background";
inline constexpr const char* hintHand = "hintHand";
inline constexpr const char* hintCircle = "hintCircle";
/// "itemPanel[0]" to "itemPanel[4]": this, then the index in brackets.
inline constexpr const char* itemPanel = "itemPanel";
inline constexpr const char* nextButton = "nextButton";
} // namespace level_names
