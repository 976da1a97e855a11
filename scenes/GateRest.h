#pragma once

/// How long the parent's gate rests after wrong answers. It lives for the run, not for one gate,
/// so closing a resting gate and opening it again does not shorten the rest. Each miss in a row
/// rests longer; a right answer, or a quiet while after the last rest, starts the count afresh.
/// Times are the director's clock (virtual seconds in a headless run).
class GateRest {
public:
    /// The rest after the first, second and third miss in a row; every later miss rests as long
    /// as the last. Ten minutes of misses therefore hold at most a dozen tries.
    static constexpr double kPauses[] = {10, 30, 60};
    /// This long after a rest ended without a new miss, the misses are forgotten.
    static constexpr double kQuietSeconds = 120;

    /// Seconds left of the rest running at `now` (0 when none).
    static double remaining(double now);
    /// A wrong answer at `now`; returns how long the gate rests.
    static double miss(double now);
    /// The right answer: no rest, and the count starts again.
    static void passed();
    /// Forgets every miss (a new run, and tests).
    static void forget();
    /// Misses in a row that are still remembered at `now`.
    static int misses(double now);

private:
    static void expire(double now);

    inline static int s_misses = 0;
    inline static double s_missedAt = 0;
    inline static double s_until = 0;
};
