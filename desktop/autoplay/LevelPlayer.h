#pragma once
#include "desktop/autoplay/ScenePlayer.h"

namespace ck::autoplay {

/// How a child plays a level: next when it shows, else the hand's hint, else what worked
/// before. A level adds what it needs before the hand and when no hint comes.
class LevelPlayer : public ScenePlayer {
public:
    void play(Moves& m) override;

protected:
    /// Before the hand is looked at: true when this look is used up.
    virtual bool playFirst(Moves&) { return false; }
    /// No hint and nothing worth repeating.
    virtual void playWithoutHint(Moves&) {}
};

} // namespace ck::autoplay
