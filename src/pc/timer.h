// The BIOS timer and the run-time library's delay, on the host's real clock
// or on a virtual clock that advances only while the program waits or polls.
#pragma once
#include <cstdint>

namespace pc {

// Timer ticks since midnight, 18.2 a second (the word at 0040:006C).
uint32_t biosTicks();

// Waits that many milliseconds (on the virtual clock: advances it and returns).
void delay(uint32_t milliseconds);

struct TimeOfDay {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
TimeOfDay timeOfDay();

// Microseconds since the machine started, on the clock in use.
uint64_t clockMicros();

// Host side: choose the clock; the virtual one starts at midnight + startMicros.
void useVirtualClock(bool virtualClock, uint64_t startMicros = 0);
bool virtualClockInUse();
// Moves the virtual clock on; does nothing on the real clock.
void advanceVirtualClock(uint64_t micros);

} // namespace pc
