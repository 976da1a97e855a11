#pragma once
#include "engine/base/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ck {

class Node;
class Texture;

/// Shared by an action and everything inside it, so a sequence notices at once when a call
/// inside it stopped the node's actions.
struct ActionToken {
    bool stopped = false;
};

/// Something that changes a node over time. `start` reads the start values; `step` consumes
/// time and returns what is left over once the action has finished (so a sequence carries it
/// into its next step), or a negative number while it still runs.
class Action {
public:
    virtual ~Action() = default;
    virtual void start(Node* target, ActionToken* token);
    /// Returns the unused part of `dt` when finished, or −1 while running.
    virtual double step(double dt) = 0;
    /// Called when the action is stopped before it finished.
    virtual void stop() {}
    /// Total duration in seconds (infinite for repeat-for-ever).
    virtual double duration() const = 0;
    bool isDone() const { return m_done; }
    Node* target() const { return m_target; }

protected:
    Node* m_target = nullptr;
    ActionToken* m_token = nullptr;
    bool m_done = false;
};

using ActionPtr = std::unique_ptr<Action>;

/// An action with a duration that maps elapsed time to progress 0..1.
class IntervalAction : public Action {
public:
    explicit IntervalAction(double duration) : m_duration(duration < 0 ? 0 : duration) {}
    void start(Node* target, ActionToken* token) override;
    double step(double dt) override;
    double duration() const override { return m_duration; }
    /// Progress t in [0, 1].
    virtual void update(double t) = 0;

protected:
    double m_duration;
    double m_elapsed = 0;
};

// --- Building blocks; each returns a fresh action ------------------------------------------

ActionPtr moveTo(double seconds, Vec2 target);
ActionPtr jumpTo(double seconds, Vec2 target, float height, int jumps);
/// Turns the shortest way to `degrees`.
ActionPtr rotateTo(double seconds, float degrees);
ActionPtr scaleTo(double seconds, float scale);
ActionPtr scaleTo(double seconds, float sx, float sy);
ActionPtr fadeTo(double seconds, uint8_t opacity);
ActionPtr show();
ActionPtr hide();
ActionPtr place(Vec2 position);
/// Blinks `count` times; the visibility it had at the start returns when it ends or stops.
ActionPtr blink(double seconds, int count);
ActionPtr delay(double seconds);
ActionPtr call(std::function<void()> fn);
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr spawn(std::vector<ActionPtr> actions);
ActionPtr repeatForever(ActionPtr action);
ActionPtr easeBounceInOut(ActionPtr action);
/// Bar percentage from `from` to `to` (the target must be a ProgressTimer).
ActionPtr progressFromTo(double seconds, float from, float to);
/// Shows each image in turn, `secondsPerFrame` each; the last frame stays.
ActionPtr animate(std::vector<std::string> frames, double secondsPerFrame);

template <class... A> ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(v));
}
template <class... A> ActionPtr spawn(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return spawn(std::move(v));
}

/// Bounce-in-out easing of normalised time.
double bounceInOut(double t);

} // namespace ck
