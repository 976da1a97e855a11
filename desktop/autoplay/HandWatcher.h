#pragma once
#include "engine/base/Math.h"

namespace ck::autoplay {

/// Watches the pointing hand. A glide of at least half a second that ends in a jump back
/// is a hint from its start to its target; a hand that stays put and blinks asks for a tap.
struct HandWatcher {
    enum Result { None, Glide, Blink };
    bool seen = false;
    bool gliding = false;
    bool jumped = false;
    Vec2 last, glideStart;
    double glideSince = 0;
    double firstSeen = 0;
    double stillSince = 0;
    bool lastVisible = true;
    int toggles = 0;
    Vec2 minPos, maxPos;
    void reset() { *this = HandWatcher(); }
    /// `from` and `to` are set for a glide, `from` for a blink.
    Result update(Vec2 p, bool visible, double now, Vec2& from, Vec2& to);
    /// Swaying left and right without ever jumping for `seconds`: a stir.
    bool swaying(double now, double seconds) const;
};

} // namespace ck::autoplay
