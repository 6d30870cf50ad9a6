#include "pc/idle.h"

#include "pc/timer.h"

namespace pc {

namespace {

uint64_t holdsUntil = NoDeadline;
int pollsSinceExpiry = 0;
// More than the polls of one pass of any of the program's wait loops.
constexpr int SparePolls = 32;

} // namespace

void clockAnswerHolds(uint64_t micros) {
    const uint64_t now = clockMicros();
    // An answer that has expired no longer holds anything back.
    if (holdsUntil == NoDeadline || holdsUntil <= now || micros < holdsUntil) holdsUntil = micros;
    pollsSinceExpiry = 0;
}

uint64_t idleDeadline() {
    if (holdsUntil == NoDeadline) return NoDeadline;
    const uint64_t now = clockMicros();
    if (holdsUntil > now) return holdsUntil;
    if (++pollsSinceExpiry <= SparePolls) return now;
    holdsUntil = NoDeadline;
    return NoDeadline;
}

void resetIdle() {
    holdsUntil = NoDeadline;
    pollsSinceExpiry = 0;
}

} // namespace pc
