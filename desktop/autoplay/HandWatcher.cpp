/*
 * Sorts the hand's motion, fed in one position per call, into a glide, a blink or a sway; state
 * builds up between calls, so the caller resets it after acting on a result.
 */
#include "desktop/autoplay/HandWatcher.h"

#include <algorithm>

namespace ck::autoplay {
namespace {
// Farther than the hand glides in one frame: the loop jumped back to its start.
constexpr float kJump = 40;
} // namespace

HandWatcher::Result HandWatcher::update(Vec2 p, bool visible, double now, Vec2& from, Vec2& to) {
    if (!seen) {
        seen = true;
        last = minPos = maxPos = p;
        firstSeen = stillSince = now;
        lastVisible = visible;
        return None;
    }
    minPos = {std::min(minPos.x, p.x), std::min(minPos.y, p.y)};
    maxPos = {std::max(maxPos.x, p.x), std::max(maxPos.y, p.y)};
    float moved = (p - last).length();
    Result result = None;
    if (moved > kJump) {
        jumped = true;
        // The first jump only starts the timing: jumps at 1.0 and 2.2 s report a 1.2 s glide at
        // the second, ending at `last`, still the previous call's position.
        if (gliding && now - glideSince > 0.5) {
            from = glideStart;
            to = last;
            result = Glide;
        }
        gliding = true;
        glideStart = p;
        glideSince = now;
    }
    // Moving restarts the blink count, so both toggles must come while the hand rests.
    if (moved > 0.5f) {
        stillSince = now;
        toggles = 0;
    }
    if (visible != lastVisible) ++toggles;
    lastVisible = visible;
    last = p;
    if (result == None && toggles >= 2 && now - stillSince >= 1.0) {
        from = p;
        result = Blink;
    }
    return result;
}

// A single jump rules out swaying until the next reset.
bool HandWatcher::swaying(double now, double seconds) const {
    return seen && !jumped && now - firstSeen > seconds && maxPos.x - minPos.x > 30;
}

} // namespace ck::autoplay
