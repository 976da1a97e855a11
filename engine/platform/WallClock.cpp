/*
 * Reads seconds from a replaceable clock, or from the system while none is set.
 */
#include "engine/platform/WallClock.h"

#include <chrono>
#include <utility>

namespace ck {
namespace {
std::function<int64_t()>& clockSlot() {
    // Built on first use, so static initialisers elsewhere can call it.
    static std::function<int64_t()> clock;
    return clock;
}
} // namespace

int64_t wallClockSeconds() {
    if (auto& clock = clockSlot()) return clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void setWallClock(std::function<int64_t()> clock) {
    clockSlot() = std::move(clock);
}

} // namespace ck
