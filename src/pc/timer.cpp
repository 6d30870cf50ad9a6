// The BIOS tick runs at the PIT's 1193182 Hz / 65536, about 18.2 a second.
#include "pc/timer.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "pc/host.h"
#include "pc/idle.h"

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
    const uint64_t since = microsSinceMidnight();
    const uint64_t ticks = uint64_t((unsigned __int128)since * 1193182u / (65536ull * 1000000ull));
    // The count stays until the next tick (the last one of a day is shorter).
    const uint64_t nextTick = uint64_t(((unsigned __int128)(ticks + 1) * 65536ull * 1000000ull + 1193181u) / 1193182u);
    clockAnswerHolds(clockMicros() + (std::min(nextTick, MicrosPerDay) - since));
    return uint32_t(ticks % TicksPerDay);
}

void delay(uint32_t milliseconds) {
    if (virtualClock) {
        advanceVirtualClock(uint64_t(milliseconds) * 1000);
        host::pump();
        return;
    }
    uint64_t end = clockMicros() + uint64_t(milliseconds) * 1000;
    host::pump();
    // The host takes in events while it sleeps; a wake (a close request)
    // ends a sleep early, and the pump then serves it.
    while (clockMicros() < end) {
        host::sleepUntil(end);
        host::pump();
    }
}

TimeOfDay timeOfDay() {
    uint64_t us = microsSinceMidnight();
    clockAnswerHolds(clockMicros() + (10000 - us % 10000));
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
    resetIdle();
}

bool virtualClockInUse() { return virtualClock; }

void advanceVirtualClock(uint64_t micros) {
    if (virtualClock) virtualMicros += micros;
}

} // namespace pc
