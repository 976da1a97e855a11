#pragma once
#include "engine/base/Math.h"

#include <deque>

namespace ck::autoplay {

/// The autoplayer's one finger: touches planned ahead on the game clock and handed to the
/// engine's input queue when they are due, one frame at a time, like a real finger's.
class Finger {
public:
    /// The game clock of this frame; what is planned from now on starts here.
    void setTime(double now) { m_now = now; }
    /// Touches planned and not yet handed over.
    bool busy() const { return !m_events.empty(); }
    /// Forgets what is planned (a new scene).
    void clear() { m_events.clear(); }

    void down(Vec2 p) { m_events.push_back({m_now, Event::Down, p}); }
    void move(Vec2 p, double after = 0) { m_events.push_back({m_now + after, Event::Move, p}); }
    void up(Vec2 p) { m_events.push_back({m_now, Event::Up, p}); }
    void tap(Vec2 p, double after = 0);
    /// Moves from `a` to `b` in `steps` even steps over `seconds` (the first one step in).
    void glide(Vec2 a, Vec2 b, double seconds, int steps);
    /// Down at `a`, glides to `b`; the finger stays down.
    void press(Vec2 a, Vec2 b, double seconds, int steps);
    /// Down, glide and up a frame after.
    void drag(Vec2 a, Vec2 b, double seconds, int steps = 15, double after = 0);

    /// Hands every touch that is due to the Director's input queue.
    void flushDue();

private:
    struct Event {
        double at;
        enum Kind { Down, Move, Up } kind;
        Vec2 point;
    };
    /// Moves after `t0`, as `glide` describes.
    void glideFrom(double t0, Vec2 a, Vec2 b, double seconds, int steps);

    double m_now = 0;
    std::deque<Event> m_events;
};

} // namespace ck::autoplay
