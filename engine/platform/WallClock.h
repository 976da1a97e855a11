#pragma once
#include <cstdint>
#include <functional>

namespace ck {

/// Whole seconds of wall-clock time (seconds since the Unix epoch, rounded down). Game code
/// that measures "seconds since" asks here, so a headless run or a test can put its own clock
/// in and stay deterministic. Main thread only.
int64_t wallClockSeconds();

/// Replaces the clock; an empty function goes back to the system clock.
void setWallClock(std::function<int64_t()> clock);

} // namespace ck
