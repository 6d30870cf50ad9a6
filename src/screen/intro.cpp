// The intro's particles: single pixels that drift down and right over the
// black of the picture and come back in at the top.
#include "screen/intro.h"

#include <random>

#include "input/input.h"
#include "pc/timer.h"
#include "screen/vesa.h"

namespace kt {

Particle particleTable[ParticleCount + 1];
uint32_t introFrames = 0;

namespace {

constexpr int32_t ScreenPixels = 640 * 480;
// The BIOS count goes back to 0 at midnight after this many ticks.
constexpr uint32_t TicksPerDay = 0x1800B0;

std::mt19937 generator;

uint32_t randomBelow(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(generator); }

bool onScreen(int32_t address) { return address >= 0 && address < ScreenPixels; }
uint8_t pixelAt(int32_t address) { return getPixel(uint16_t(address % 640), uint16_t(address / 640)); }
void setPixelAt(int32_t address, uint8_t colour) { putPixel(uint16_t(address % 640), uint16_t(address / 640), colour); }

void seedFromTimeOfDay() {
    const pc::TimeOfDay t = pc::timeOfDay();
    generator.seed(((uint32_t(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths);
}

void fillParticles() {
    for (int p = 1; p <= ParticleCount; ++p) {
        Particle& particle = particleTable[p];
        const uint32_t r = randomBelow(64000);
        particle.downChance = uint8_t(((r / 256) * 255) / 256 + 5);
        particle.rightChance = uint8_t((particle.downChance * (r % 256)) / 256 + 1);
        particle.screenAddress = int32_t(randomBelow(600) * randomBelow(600));
    }
}

void moveParticle(Particle& particle, uint8_t colour) {
    if (onScreen(particle.screenAddress) && pixelAt(particle.screenAddress) == colour)
        setPixelAt(particle.screenAddress, 0);
    if (particle.rightChance >= randomBelow(255)) particle.screenAddress += 1;
    if (particle.downChance >= randomBelow(255)) particle.screenAddress += 640;
    if (particle.screenAddress >= ScreenPixels) {
        particle.rightChance = uint8_t(randomBelow(640) & 0xFF);
        particle.downChance = uint8_t(randomBelow(255));
        particle.screenAddress = int32_t(randomBelow(640));
    }
    if (onScreen(particle.screenAddress) && pixelAt(particle.screenAddress) == 0)
        setPixelAt(particle.screenAddress, colour);
}

// Ticks since start, counted across midnight so the limit still comes.
uint32_t ticksSince(uint32_t start) {
    const uint32_t now = pc::biosTicks();
    return now >= start ? now - start : now + TicksPerDay - start;
}

} // namespace

void runIntroEffect(uint8_t colour, bool freshParticles, uint16_t seconds) {
    seedFromTimeOfDay();
    if (freshParticles) fillParticles();
    const uint32_t limit = (uint32_t(seconds) * 182 + 5) / 10;  // seconds x 18.2, rounded
    const uint32_t start = pc::biosTicks();
    const uint64_t firstFrame = pc::clockMicros();
    introFrames = 0;
    for (;;) {
        for (int p = 1; p <= ParticleCount; ++p) moveParticle(particleTable[p], colour);
        ++introFrames;
        // The time is read as the frame ends, before the polls of the key
        // test, whose length depends on the drivers.
        const bool timeUp = ticksSince(start) >= limit;
        if (keyOrButtonPressed()) return;
        if (timeUp) return;
        // The polls above take what they take; the next frame keeps the pace.
        while (pc::clockMicros() < firstFrame + uint64_t(introFrames) * IntroFrameMicros) pc::delay(1);
    }
}

} // namespace kt
