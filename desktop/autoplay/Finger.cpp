/*
 * Turns gestures into a queue of timed touch events and hands the due ones to the director as
 * finger 0. Gestures are appended and flushDue takes from the front, so they must be added in time
 * order.
 */
#include "desktop/autoplay/Finger.h"

#include "engine/core/Director.h"

namespace ck::autoplay {
namespace {
constexpr int kFinger = 0;
constexpr double kFrame = 1.0 / 60;
} // namespace

void Finger::tap(Vec2 p, double after) {
    m_events.push_back({m_now + after, Event::Down, p});
    m_events.push_back({m_now + after + 1.0 / 30, Event::Up, p});
}

void Finger::glideFrom(double t0, Vec2 a, Vec2 b, double seconds, int steps) {
    // Starts at 1 because the press already covers `a`: four steps over 0.4 s give moves at 0.1,
    // 0.2, 0.3 and 0.4 s.
    for (int i = 1; i <= steps; ++i)
        m_events.push_back(
            {t0 + seconds * i / steps, Event::Move, a + (b - a) * (float(i) / steps)});
}

void Finger::glide(Vec2 a, Vec2 b, double seconds, int steps) {
    glideFrom(m_now, a, b, seconds, steps);
}

// Queues no release, so the finger stays down at `b`.
void Finger::press(Vec2 a, Vec2 b, double seconds, int steps) {
    down(a);
    glide(a, b, seconds, steps);
}

void Finger::drag(Vec2 a, Vec2 b, double seconds, int steps, double after) {
    double t0 = m_now + after;
    m_events.push_back({t0, Event::Down, a});
    glideFrom(t0, a, b, seconds, steps);
    m_events.push_back({t0 + seconds + kFrame, Event::Up, b});
}

void Finger::flushDue() {
    Director& d = Director::instance();
    // A slow frame sends several events at once.
    while (!m_events.empty() && m_events.front().at <= m_now + 1e-9) {
        Event e = m_events.front();
        m_events.pop_front();
        switch (e.kind) {
        case Event::Down:
            d.queueTouchBegan(kFinger, e.point);
            break;
        case Event::Move:
            d.queueTouchMoved(kFinger, e.point);
            break;
        case Event::Up:
            d.queueTouchEnded(kFinger, e.point);
            break;
        }
    }
}

} // namespace ck::autoplay
