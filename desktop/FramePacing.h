#pragma once
#include <algorithm>
#include <cstdio>
#include <string>

namespace ck {

/// How evenly a window run stepped its frames, for the log line at its end: frames stepped
/// and presented per second of the run, and how many came late (a gap of more than 1.5
/// frames at 60 per second: one a child could see as a stutter).
class FramePacing {
public:
    static constexpr double kLateGap = 1.5 / 60;

    /// A frame stepped at `now` seconds. Gaps while nothing was stepped (the game in the
    /// background) are not counted: call `pause` when stepping stops.
    void stepped(double now) {
        if (m_steps == 0) m_first = now;
        if (m_hasLast && now - m_last > kLateGap) ++m_late;
        m_last = now;
        m_hasLast = true;
        ++m_steps;
    }
    void pause() { m_hasLast = false; }
    void presented() { ++m_presents; }

    /// "N frames in T s (F a second), P presented (Q a second), L late".
    std::string summary(double now) const {
        double seconds = m_steps > 0 ? now - m_first : 0;
        double perSecond = seconds > 0 ? double(m_steps) / seconds : 0;
        double presentsPerSecond = seconds > 0 ? double(m_presents) / seconds : 0;
        char text[160];
        std::snprintf(text, sizeof text,
                      "%llu frames in %.1f s (%.1f a second), %llu presented (%.1f a second), "
                      "%llu late",
                      (unsigned long long)m_steps, seconds, perSecond,
                      (unsigned long long)m_presents, presentsPerSecond,
                      (unsigned long long)m_late);
        return text;
    }

private:
    unsigned long long m_steps = 0, m_presents = 0, m_late = 0;
    double m_first = 0, m_last = 0;
    bool m_hasLast = false;
};

/// When the next frame is due: one interval after the last was due, so sleeps that wake a
/// little early (whole milliseconds) or late even out instead of adding up, and the frames come
/// at the game's rate, not a few a second faster. A run more than a frame behind starts afresh
/// rather than racing to catch up.
class FrameDeadline {
public:
    /// Seconds to wait from `now`, at the end of a frame, until the next is due.
    double waitAfterFrame(double now, double interval) {
        if (!m_started || now - m_due > interval) m_due = now;
        m_due += interval;
        m_started = true;
        return std::max(0.0, m_due - now);
    }
    /// The next frame starts a fresh schedule (after a pause).
    void reset() { m_started = false; }

private:
    double m_due = 0;
    bool m_started = false;
};

} // namespace ck
