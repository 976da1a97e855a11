#include "scenes/GateRest.h"

#include <algorithm>
#include <iterator>

void GateRest::expire(double now) {
    // A clock behind the last miss belongs to a new run in the same process.
    if (now < s_missedAt || now > s_until + kQuietSeconds) forget();
}

double GateRest::remaining(double now) {
    expire(now);
    return std::max(0.0, s_until - now);
}

double GateRest::miss(double now) {
    expire(now);
    int last = int(std::size(kPauses)) - 1;
    double pause = kPauses[std::min(s_misses, last)];
    ++s_misses;
    s_missedAt = now;
    s_until = now + pause;
    return pause;
}

void GateRest::passed() {
    forget();
}

void GateRest::forget() {
    s_misses = 0;
    s_missedAt = 0;
    s_until = 0;
}

int GateRest::misses(double now) {
    expire(now);
    return s_misses;
}
