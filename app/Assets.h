/*
 * Gathers the file names of pictures, sounds and particle effects as compile-time constants, so
 * that a renamed asset is changed in one place; being inline, they can be included by several
 * source files without clashing at link time.
 */
#pragma once

// Asset names used by more than one scene.
namespace asset {
inline constexpr const char* kBannerBand = "Ad_Size.png";
inline constexpr const char* kTapSound = "tap button.mp3";
inline constexpr const char* kPickSound = "pimple pik.mp3";
inline constexpr const char* kParticleSound = "particle1.mp3";
inline constexpr const char* kCheerSound = "cheer.mp3";
inline constexpr const char* kBackgroundMusic = "bg_music.mp3";
inline constexpr const char* kCelebrationBurst = "New_Event_Complete.plist";
inline constexpr const char* kCompletionBurst = "Complete_Particle.plist";
inline constexpr const char* kHintHand = "hand_indigation.png";
inline constexpr const char* kHintCircle = "circle_hint.png";
inline constexpr const char* kNextButton = "next.png";
inline constexpr const char* kLevelBackground = "level_1_bg.png";
inline constexpr const char* kMoreApps = "mainscreen_moreapp.png";
inline constexpr const char* kHomeButton = "setting_2.png";
// The two names differ in the case of their first letter, which matters where the file system
// tells upper from lower case.
inline constexpr const char* kSoundOnSetting = "setting_3.png";
inline constexpr const char* kSoundOffSetting = "Setting_3_off.png";
inline constexpr const char* kShareFile = "Saved_Image.png";
inline constexpr const char* kPhotoFile = "Cake_Decoration_Photo.png";
} // namespace asset
