/*
 * Changes a node over time through one contract: start() records where the node stands, and step()
 * spends time and returns the unused rest, or −1 while more is needed. Interval actions leave the
 * clock to IntervalAction::step(), which turns elapsed time into a progress and calls their
 * update(). Composites own their children and hand unused time from one to the next, so a sequence
 * does not drift with the frame rate. The token passed down by start() tells them after each
 * child's step whether a callback has stopped the run.
 */
#include "engine/core/Action.h"

#include "engine/core/Check.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"
#include "engine/ui/ProgressTimer.h"

#include <cmath>
#include <limits>

namespace ck {
namespace {
// Absorbs rounding when small steps add up: ten steps of 0.1 sum to just under 1.0, and without
// this slack a one-second action would need an eleventh.
constexpr double kTimeEpsilon = 1e-9;

class MoveTo : public IntervalAction {
public:
    MoveTo(double d, Vec2 to) : IntervalAction(d), m_to(to) {}
    // The position is read here and not in the constructor, so a move inside a sequence begins
    // where the step before it left the node.
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        m_from = t->getPosition();
    }
    void update(double p) override {
        // from + (to − from) need not round back to `to`; the end must be exact.
        m_target->setPosition(p >= 1.0 ? m_to : m_from + (m_to - m_from) * float(p));
    }

private:
    Vec2 m_from, m_to;
};

class JumpTo : public IntervalAction {
public:
    JumpTo(double d, Vec2 to, float h, int n)
        : IntervalAction(d), m_to(to), m_height(h), m_jumps(n) {}
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        m_from = t->getPosition();
    }
    void update(double p) override {
        if (p >= 1.0) {
            m_target->setPosition(m_to);
            return;
        }
        // The fraction of the current jump: with 2 jumps, progress 0.25 gives 0.5, the top of the
        // first one. Zero jumps give 0 throughout, a straight move.
        double frac = std::fmod(p * m_jumps, 1.0);
        // A parabola that is 0 at both ends of a jump and exactly m_height at 0.5, since 4 · 0.5 ·
        // 0.5 = 1.
        double y = m_height * 4 * frac * (1 - frac);
        Vec2 base = m_from + (m_to - m_from) * float(p);
        m_target->setPosition(base.x, base.y + float(y));
    }

private:
    Vec2 m_from, m_to;
    float m_height;
    int m_jumps;
};

class RotateTo : public IntervalAction {
public:
    RotateTo(double d, float deg) : IntervalAction(d), m_to(deg) {}
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        m_from = t->getRotation();
        // fmod keeps the sign and drops whole turns; the two folds below then bring the turn into
        // −180..180. From 350 to 10 the difference is −340, which becomes +20, so the node passes
        // through 360 rather than turning back.
        double diff = std::fmod(double(m_to) - m_from, 360.0);
        if (diff > 180) diff -= 360;
        if (diff < -180) diff += 360;
        m_diff = float(diff);
    }
    void update(double p) override {
        // Land exactly on the asked angle rather than an equivalent one.
        m_target->setRotation(p >= 1.0 ? m_to : m_from + m_diff * float(p));
    }

private:
    float m_from = 0, m_to, m_diff = 0;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), m_toX(sx), m_toY(sy) {}
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        m_fromX = t->getScaleX();
        m_fromY = t->getScaleY();
    }
    void update(double p) override {
        if (p >= 1.0) {
            m_target->setScale(m_toX, m_toY);
            return;
        }
        m_target->setScale(m_fromX + (m_toX - m_fromX) * float(p),
                           m_fromY + (m_toY - m_fromY) * float(p));
    }

private:
    float m_fromX = 1, m_fromY = 1, m_toX, m_toY;
};

class FadeTo : public IntervalAction {
public:
    FadeTo(double d, uint8_t to) : IntervalAction(d), m_to(to) {}
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        m_from = t->getOpacity();
    }
    void update(double p) override {
        // Computed in double, so progress 1 yields m_to exactly and needs no special case.
        // Rounding goes to the nearest value: 255 to 0 at half time is 127.5, set as 128.
        m_target->setOpacity(uint8_t(std::lround(m_from + (double(m_to) - m_from) * p)));
    }

private:
    uint8_t m_from = 255, m_to;
};

// Runs a function on the target in the first step, not in start(). Its duration is 0, so that step
// ends it and returns its whole time to the caller.
class Instant : public IntervalAction {
public:
    explicit Instant(std::function<void(Node*)> fn) : IntervalAction(0), m_fn(std::move(fn)) {}
    void update(double) override { m_fn(m_target); }

private:
    std::function<void(Node*)> m_fn;
};

class Blink : public IntervalAction {
public:
    // At least one blink, because update() divides by the count.
    Blink(double d, int n) : IntervalAction(d), m_times(n < 1 ? 1 : n) {}
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        m_original = t->isVisible();
    }
    void update(double p) override {
        if (p >= 1.0) {
            m_target->setVisible(m_original);
            return;
        }
        double slice = 1.0 / m_times;
        // Each slice hides the node in its first half and shows it in the second. With 2 blinks a
        // slice is 0.5: progress 0.1 is hidden, 0.4 is visible.
        double m = std::fmod(p, slice);
        m_target->setVisible(m > slice / 2);
    }
    // Puts back the visibility a cut-off blink may have left switched off. The target is null
    // until start() has run, and then there is nothing to restore.
    void stop() override {
        if (m_target) m_target->setVisible(m_original);
    }

private:
    int m_times;
    bool m_original = true;
};

// Waits only: the time is counted by IntervalAction::step(), and an empty update() leaves the node
// as it is.
class Delay : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
    void update(double) override {}
};

class Call : public Action {
public:
    explicit Call(std::function<void()> fn) : m_fn(std::move(fn)) {}
    double step(double dt) override {
        // Set before the callback, so isDone() already answers true while it runs.
        m_done = true;
        if (m_fn) m_fn();
        return dt;
    }
    double duration() const override { return 0; }

private:
    std::function<void()> m_fn;
};

// Runs its steps one after another. Each is started only when the one before has finished, so it
// reads the values that one left behind.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : m_steps(std::move(steps)) {}
    void start(Node* t, ActionToken* k) override {
        Action::start(t, k);
        m_index = 0;
        if (!m_steps.empty()) m_steps[0]->start(t, k);
    }
    double step(double dt) override {
        while (m_index < m_steps.size()) {
            double left = m_steps[m_index]->step(dt);
            // The step just run may have stopped the node's actions; going on would start the next
            // step on a node that was told to stop.
            if (m_token && m_token->stopped) return -1;
            if (left < 0) return -1;
            // The rest of the frame goes to the next step. With delays of 0.1 and 0.3 and a dt of
            // 0.25, the first returns 0.15 and the second begins with that. A rest of 0 still runs
            // a following call in the same frame.
            dt = left;
            ++m_index;
            if (m_index < m_steps.size()) m_steps[m_index]->start(m_target, m_token);
        }
        m_done = true;
        return dt;
    }
    // Only the current step hears of the stop: earlier ones have finished and later ones were
    // never started.
    void stop() override {
        if (m_index < m_steps.size()) m_steps[m_index]->stop();
    }
    double duration() const override {
        double d = 0;
        for (auto& s : m_steps)
            d += s->duration();
        return d;
    }

private:
    std::vector<ActionPtr> m_steps;
    size_t m_index = 0;
};

// Runs its actions side by side and finishes with the slowest, so its duration is the longest of
// theirs.
class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> a) : m_actions(std::move(a)) {}
    void start(Node* t, ActionToken* k) override {
        Action::start(t, k);
        m_finished.assign(m_actions.size(), false);
        m_left.assign(m_actions.size(), 0);
        for (auto& a : m_actions)
            a->start(t, k);
    }
    double step(double dt) override {
        bool all = true;
        double leftover = std::numeric_limits<double>::max();
        for (size_t i = 0; i < m_actions.size(); ++i) {
            if (!m_finished[i]) {
                double l = m_actions[i]->step(dt);
                if (m_token && m_token->stopped) return -1;
                if (l >= 0) {
                    m_finished[i] = true;
                    m_left[i] = l;
                } else {
                    all = false;
                }
            } else {
                // A finished action goes on gathering unused time, which makes the smallest value
                // in m_left the time since the last one ended. For lengths 0.1 and 0.25 with two
                // steps of 0.2, the values end at 0.3 and 0.15, and 0.15 is returned.
                m_left[i] += dt;
            }
            if (m_finished[i]) leftover = std::min(leftover, m_left[i]);
        }
        if (!all) return -1;
        m_done = true;
        // With no actions leftover still holds the largest double, so the untouched dt is returned
        // instead.
        return m_actions.empty() ? dt : leftover;
    }
    void stop() override {
        for (size_t i = 0; i < m_actions.size(); ++i)
            if (!m_finished[i]) m_actions[i]->stop();
    }
    double duration() const override {
        double d = 0;
        for (auto& a : m_actions)
            d = std::max(d, a->duration());
        return d;
    }

private:
    std::vector<ActionPtr> m_actions;
    std::vector<bool> m_finished;
    std::vector<double> m_left;
};

// Restarts its action whenever it finishes and never reports an end itself, so a sequence does not
// get past it.
class RepeatForever : public Action {
public:
    explicit RepeatForever(ActionPtr a) : m_inner(std::move(a)) {}
    void start(Node* t, ActionToken* k) override {
        Action::start(t, k);
        m_inner->start(t, k);
    }
    double step(double dt) override {
        // A zero-length body would loop without end inside one frame: run it once a frame.
        bool instant = m_inner->duration() <= kTimeEpsilon;
        // Several short rounds may fit in one frame: a body of 0.1 with a dt of 0.25 ends twice
        // and begins a third time with 0.05. The bound caps the work for very short bodies, and
        // time still left after it is dropped.
        for (int guard = 0; guard < 10000; ++guard) {
            double left = m_inner->step(dt);
            if (m_token && m_token->stopped) return -1;
            if (left < 0) return -1;
            // Restarting before the return below leaves an instant body ready for the next frame,
            // and makes each round read its start values afresh.
            m_inner->start(m_target, m_token);
            if (instant) return -1;
            dt = left;
        }
        return -1;
    }
    void stop() override { m_inner->stop(); }
    double duration() const override { return std::numeric_limits<double>::infinity(); }

private:
    ActionPtr m_inner;
};

// Bends the progress of another interval action. The inner action is started but never stepped:
// this class keeps the clock and calls the inner update() directly.
class EaseBounceInOut : public IntervalAction {
public:
    // The base is initialised before m_inner, so the duration is read while `inner` still owns the
    // action.
    explicit EaseBounceInOut(ActionPtr inner)
        : IntervalAction(inner->duration()), m_inner(std::move(inner)) {}
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        m_inner->start(t, k);
    }
    void update(double p) override {
        // bounceInOut() returns exactly 1 at the end, so the inner action reaches its exact final
        // value. An action that has no update() is left alone while the time still runs out.
        if (auto* iv = dynamic_cast<IntervalAction*>(m_inner.get())) iv->update(bounceInOut(p));
    }
    void stop() override { m_inner->stop(); }

private:
    ActionPtr m_inner;
};

// Unlike the moves above, it takes its start value from the caller and does not read it from the
// bar.
class ProgressFromTo : public IntervalAction {
public:
    ProgressFromTo(double d, float from, float to) : IntervalAction(d), m_from(from), m_to(to) {}
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        // Once per action: inside a repeat it starts again every round.
        if (!m_checked)
            CK_CHECK(dynamic_cast<ProgressTimer*>(t), "ACTIONS",
                     "progress-from-to runs on a node that is not a bar; it changes nothing");
        m_checked = true;
    }
    void update(double p) override {
        if (auto* bar = dynamic_cast<ProgressTimer*>(m_target))
            bar->setPercentage(p >= 1.0 ? m_to : m_from + (m_to - m_from) * float(p));
    }

private:
    float m_from, m_to;
    bool m_checked = false;
};

class Animate : public IntervalAction {
public:
    Animate(std::vector<std::string> frames, double perFrame)
        : IntervalAction(perFrame * double(frames.size())), m_frames(std::move(frames)) {}
    void update(double p) override {
        auto* sprite = dynamic_cast<Sprite*>(m_target);
        if (!sprite || m_frames.empty()) return;
        size_t n = m_frames.size();
        // Progress 0.5 of 4 frames gives index 2. The epsilon keeps a product that rounds just
        // below a whole number from showing the previous frame for longer, and the clamp keeps the
        // index inside the list.
        size_t i = p >= 1.0 ? n - 1 : std::min(n - 1, size_t(p * double(n) + kTimeEpsilon));
        if (i != m_shown) {
            sprite->setTexture(m_frames[i]);
            m_shown = i;
        }
    }
    void start(Node* t, ActionToken* k) override {
        IntervalAction::start(t, k);
        // Matches no index, so update(0) sets the first image at once, also when a repeat starts
        // the animation again.
        m_shown = size_t(-1);
        update(0);
    }

private:
    std::vector<std::string> m_frames;
    size_t m_shown = size_t(-1);
};

} // namespace

// Clearing m_done lets the same object run again. Target and token are borrowed and must outlive
// the run; the token may be null.
void Action::start(Node* target, ActionToken* token) {
    m_target = target;
    m_token = token;
    m_done = false;
}

void IntervalAction::start(Node* target, ActionToken* token) {
    Action::start(target, token);
    m_elapsed = 0;
}

// Ends with exactly one update(1.0) and returns the overshoot: a duration of 0.5 stepped twice by
// 0.3 gives progress 0.6 and −1, then 1.0 and 0.1.
double IntervalAction::step(double dt) {
    m_elapsed += dt;
    if (m_elapsed + kTimeEpsilon >= m_duration) {
        update(1.0);
        m_done = true;
        // The epsilon can end the action slightly early; a negative difference would then read as
        // still running.
        return std::max(0.0, m_elapsed - m_duration);
    }
    update(m_duration > 0 ? m_elapsed / m_duration : 1.0);
    return -1;
}

double bounceInOut(double t) {
    auto bounceOut = [](double x) {
        // Four arcs of one parabola, joined where each reaches 1. As 7.5625 is 2.75 squared, the
        // first gets there at 1/2.75; the others are shifted to their lowest points at 0.75,
        // 0.9375 and 0.984375.
        if (x < 1 / 2.75) return 7.5625 * x * x;
        if (x < 2 / 2.75) {
            x -= 1.5 / 2.75;
            return 7.5625 * x * x + 0.75;
        }
        if (x < 2.5 / 2.75) {
            x -= 2.25 / 2.75;
            return 7.5625 * x * x + 0.9375;
        }
        x -= 2.625 / 2.75;
        return 7.5625 * x * x + 0.984375;
    };
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The first half is the bounce mirrored in time and value, the second the bounce itself, each
    // scaled to half height: 0.25 gives about 0.117 and 0.75 about 0.883.
    if (t < 0.5) return (1 - bounceOut(1 - t * 2)) * 0.5;
    return bounceOut(t * 2 - 1) * 0.5 + 0.5;
}

ActionPtr moveTo(double s, Vec2 to) {
    return std::make_unique<MoveTo>(s, to);
}
ActionPtr jumpTo(double s, Vec2 to, float h, int n) {
    return std::make_unique<JumpTo>(s, to, h, n);
}
ActionPtr rotateTo(double s, float deg) {
    return std::make_unique<RotateTo>(s, deg);
}
ActionPtr scaleTo(double s, float k) {
    return std::make_unique<ScaleTo>(s, k, k);
}
ActionPtr scaleTo(double s, float sx, float sy) {
    return std::make_unique<ScaleTo>(s, sx, sy);
}
ActionPtr fadeTo(double s, uint8_t o) {
    return std::make_unique<FadeTo>(s, o);
}
ActionPtr show() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(true); });
}
ActionPtr hide() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(false); });
}
ActionPtr place(Vec2 p) {
    return std::make_unique<Instant>([p](Node* n) { n->setPosition(p); });
}
ActionPtr blink(double s, int count) {
    return std::make_unique<Blink>(s, count);
}
ActionPtr delay(double s) {
    return std::make_unique<Delay>(s);
}
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Call>(std::move(fn));
}
ActionPtr sequence(std::vector<ActionPtr> steps) {
    return std::make_unique<Sequence>(std::move(steps));
}
ActionPtr spawn(std::vector<ActionPtr> a) {
    return std::make_unique<Spawn>(std::move(a));
}
ActionPtr repeatForever(ActionPtr a) {
    return std::make_unique<RepeatForever>(std::move(a));
}
ActionPtr easeBounceInOut(ActionPtr a) {
    // Checked before the move below empties `a`.
    CK_CHECK(dynamic_cast<IntervalAction*>(a.get()), "ACTIONS",
             "bounce easing of an action without a progress; it will not move");
    return std::make_unique<EaseBounceInOut>(std::move(a));
}
ActionPtr progressFromTo(double s, float from, float to) {
    return std::make_unique<ProgressFromTo>(s, from, to);
}
ActionPtr animate(std::vector<std::string> frames, double perFrame) {
    return std::make_unique<Animate>(std::move(frames), perFrame);
}

} // namespace ck
