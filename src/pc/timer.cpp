// The BIOS tick runs at the PIT's 1193182 Hz / 65536, about 18.2 a second.
#include "pc/timer.h"

#include <chrono>
#include <ctime>

#include "pc/host.h"

namespace pc {

namespace {

constexpr uint64_t MicrosPerDay = 86400ull * 1000000ull;
constexpr uint32_t TicksPerDay = 0x1800B0;

bool virtualClock = false;
uint64_t virtualMicros = 0;
uint64_t midnightOffset = 0;  // micros from midnight to the machine's start
std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();

uint64_t microsSinceMidnight() { return (midnightOffset + clockMicros()) % MicrosPerDay; }

uint64_t localMicrosSinceMidnight() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto sub = std::chrono::duration_cast<std::chrono::microseconds>(
                   now.time_since_epoch()).count() % 1000000;
    return (uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec)) *
               1000000ull + uint64_t(sub);
}

} // namespace

uint64_t clockMicros() {
    if (virtualClock) return virtualMicros;
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - realStart).count());
}

uint32_t biosTicks() {
    unsigned __int128 ticks = (unsigned __int128)microsSinceMidnight() * 1193182u;
    return uint32_t((ticks / (65536ull * 1000000ull)) % TicksPerDay);
}

void delay(uint32_t milliseconds) {
    if (virtualClock) {
        advanceVirtualClock(uint64_t(milliseconds) * 1000);
        host::pump();
        return;
    }
    uint64_t end = clockMicros() + uint64_t(milliseconds) * 1000;
    host::pump();
    for (uint64_t now = clockMicros(); now < end; now = clockMicros()) {
        // Short slices keep the window answering during long waits.
        uint64_t left = end - now;
        host::sleepMicros(uint32_t(left < 5000 ? left : 5000));
        host::pump();
    }
}

TimeOfDay timeOfDay() {
    uint64_t us = microsSinceMidnight();
    TimeOfDay t;
    t.hour = uint8_t(us / 3600000000ull);
    t.minute = uint8_t(us / 60000000ull % 60);
    t.second = uint8_t(us / 1000000ull % 60);
    t.hundredths = uint8_t(us / 10000ull % 100);
    return t;
}

void useVirtualClock(bool useVirtual, uint64_t startMicros) {
    virtualClock = useVirtual;
    virtualMicros = 0;
    realStart = std::chrono::steady_clock::now();
    midnightOffset = useVirtual ? startMicros % MicrosPerDay : localMicrosSinceMidnight();
}

bool virtualClockInUse() { return virtualClock; }

void advanceVirtualClock(uint64_t micros) {
    if (virtualClock) virtualMicros += micros;
}

} // namespace pc
