#pragma once

namespace ck::autoplay {

class Moves;

/// How the autoplayer plays one scene. Each keeps its own state for a visit of its scene in a
/// struct of its own and starts a new visit with a fresh one.
class ScenePlayer {
public:
    virtual ~ScenePlayer() = default;
    /// A new visit of the scene.
    virtual void enter() {}
    /// One look when nothing else goes on (no touch planned, no finger held, no popup, not
    /// idle); may plan the next touches.
    virtual void play(Moves& m) = 0;

    /// The finger tapped where the blinking hand asked.
    virtual void tappedBlink() {}
    /// A mixing move was made; `total` in this visit so far.
    virtual void mixed(Moves&, int /*total*/) {}
    /// A stirring move was made; `moves` in this stir so far.
    virtual void stirred(Moves&, int /*moves*/) {}
};

} // namespace ck::autoplay
