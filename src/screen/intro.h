// The intro's drifting particles.
#pragma once
#include <cstdint>

namespace kt {

struct Particle {
    uint8_t rightChance = 0;   // out of 255, a step right in a frame
    uint8_t downChance = 0;    // out of 255, a line down in a frame
    int32_t screenAddress = 0; // y * 640 + x; on the screen below 307200
};

constexpr int ParticleCount = 300;
// 1..300, kept between calls so the second picture continues the first's.
extern Particle particleTable[ParticleCount + 1];

// Frames come at a fixed pace of the timer, 16 a BIOS tick (about 291 a
// second), so the effect looks the same on every machine and clock, with or
// without a mouse driver to poll.
constexpr uint64_t IntroFrameMicros = 1000000ull * 65536 / 16 / 1193182;  // 3432
// Frames drawn by the last call.
extern uint32_t introFrames;

void runIntroEffect(uint8_t colour, bool freshParticles, uint16_t seconds);

} // namespace kt
