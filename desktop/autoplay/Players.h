#pragma once
#include "desktop/autoplay/ScenePlayer.h"

#include <memory>

/// The players of the game's scenes (see ScenePlayers for which plays where).
namespace ck::autoplay {

/// Waits for the splash to end.
std::unique_ptr<ScenePlayer> splashPlayer();
/// Presses play after the entrance, or ends the run once every game is played.
std::unique_ptr<ScenePlayer> mainScreenPlayer();
/// Looks at the photo, then goes home.
std::unique_ptr<ScenePlayer> endScenePlayer();
/// Any level: taps next when it shows, follows the hand, tries again what worked.
std::unique_ptr<ScenePlayer> levelPlayer();
std::unique_ptr<ScenePlayer> level1Player();
std::unique_ptr<ScenePlayer> level2Player();
std::unique_ptr<ScenePlayer> level3Player();
/// Swipes along each cut's arrow.
std::unique_ptr<ScenePlayer> level4Player();
/// Carries the dish and bowl to the glass, picks toppings, takes the photo.
std::unique_ptr<ScenePlayer> level5Player();

} // namespace ck::autoplay
