// How long an idle poll may sleep on the real clock. The program's loops poll
// without pause; the host may sleep through a poll that found nothing until
// something the program can see might be different: an event, or a clock the
// program read giving another answer (the tick count, the time of day, the
// retrace bit).
#pragma once
#include <cstdint>

namespace pc {

constexpr uint64_t NoDeadline = UINT64_MAX;

// The program read a clock whose answer stays the same until `micros`.
void clockAnswerHolds(uint64_t micros);

// At an idle poll: the moment on the PC's clock up to which the host may
// sleep (NoDeadline: until an event). Once a clock answer has expired the
// program gets a few polls without sleep to read it again; a program that
// does not is waiting for input alone.
uint64_t idleDeadline();

// Back to the start state (no clock read yet).
void resetIdle();

} // namespace pc
