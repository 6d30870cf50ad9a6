// The intro's particles on the virtual clock: where they may draw, how they
// come back at the top, and what ends the effect.
#include <gtest/gtest.h>

#include <cstring>

#include "common/state.h"
#include "input/mouse.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "screen/intro.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"

namespace {

constexpr uint8_t Dot = 254;

uint8_t pixel(int x, int y) { return pc::videoMemory()[y * 640 + x]; }

int countColour(uint8_t colour, int y1 = 0, int y2 = 479, int x1 = 0, int x2 = 639) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
    return n;
}

class IntroEffect : public fixture::IssueMachineTest {
protected:
    void SetUp() override {
        IssueMachineTest::SetUp();
        kt::displayState = {};
        kt::enterGraphicsMode();
        endWhenInputUsedUp(false);
        kt::mousePresent = false;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) kt::putPixel(uint16_t(x), uint16_t(y), 0);
    }
    static void placeAll(kt::Particle p) {
        for (int i = 1; i <= kt::ParticleCount; ++i) kt::particleTable[i] = p;
    }
};

TEST_F(IntroEffect, RunsItsSecondsOnTheClockAndDrawsOnlyOnBlack) {
    // A block of picture in colour 5 across the upper screen.
    for (int y = 50; y < 250; ++y)
        for (int x = 100; x < 500; ++x) kt::putPixel(uint16_t(x), uint16_t(y), 5);
    const uint32_t start = pc::biosTicks();
    kt::runIntroEffect(Dot, true, 5);
    const uint32_t elapsed = pc::biosTicks() - start;
    EXPECT_GE(elapsed, 91u);
    EXPECT_LE(elapsed, 92u);
    EXPECT_EQ(countColour(5, 50, 249, 100, 499), 400 * 200) << "the picture is untouched";
    const int dots = countColour(Dot);
    EXPECT_GT(dots, 0);
    EXPECT_LE(dots, kt::ParticleCount);
    for (int i = 1; i <= kt::ParticleCount; ++i) {
        const kt::Particle& p = kt::particleTable[i];
        ASSERT_GE(p.screenAddress, 0);
        ASSERT_LT(p.screenAddress, 640 * 480);
        EXPECT_LE(p.rightChance, 255);
    }
}

TEST_F(IntroEffect, FramesKeepTheTimersPaceWithAndWithoutAMouse) {
    // A mouse driver makes every frame's test poll three times instead of
    // once; the pace of the frames must not follow the polls.
    uint32_t frames[2] = {};
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "no mouse");
        pc::setMouseInstalled(mouse);
        kt::mousePresent = mouse ? kt::mouseReset() : false;
        pc::useVirtualClock(true);  // both runs start at the same time of day
        const uint64_t before = pc::clockMicros();
        kt::runIntroEffect(Dot, true, 2);  // 36 ticks, the first two seconds
        frames[mouse] = kt::introFrames;
        // The last frame's polls end the run within one frame's time.
        const uint64_t micros = pc::clockMicros() - before;
        EXPECT_NEAR(double(micros) / double(kt::IntroFrameMicros), double(frames[mouse]), 1.0);
    }
    EXPECT_EQ(frames[0], frames[1]);
    // 36 ticks at 16 frames a tick.
    EXPECT_NEAR(frames[0], 36 * 16, 2);
    std::printf("intro frames in its first two seconds: %u without a mouse, %u with one\n", frames[0], frames[1]);
}

TEST_F(IntroEffect, FreshParticlesHaveTheirChancesInRange) {
    kt::runIntroEffect(Dot, true, 0);  // one frame; the table is filled first
    // After one frame a particle may have come back at the top with new
    // chances, so only the ranges that hold for both kinds are checked.
    int downBelowRight = 0;
    for (int i = 1; i <= kt::ParticleCount; ++i) downBelowRight += kt::particleTable[i].downChance < 5;
    EXPECT_LT(downBelowRight, 30) << "fresh down chances are 5..253; only restarted ones may be lower";
}

TEST_F(IntroEffect, AKeyEndsItAndIsConsumed) {
    script("wait 200\nkey \"x\"");
    const uint32_t start = pc::biosTicks();
    kt::runIntroEffect(Dot, true, 5);
    EXPECT_LT(pc::biosTicks() - start, 10u);
    EXPECT_TRUE(pc::keyboardIdle()) << "the key does not reach the next wait";
}

TEST_F(IntroEffect, AHeldButtonAndZeroSecondsEndAfterOneFrame) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which ? "zero seconds" : "button held");
        placeAll({0, 0, 0});  // all on pixel 0, moving with 1/255 chances
        kt::mousePresent = which == 0 && kt::mouseReset();
        pc::hostMouseButtons(which == 0 ? 1 : 0);
        kt::runIntroEffect(Dot, false, which == 0 ? 5 : 0);
        // One frame: 300 particles from one pixel can have moved one step at most.
        for (int i = 1; i <= kt::ParticleCount; ++i) {
            const int32_t a = kt::particleTable[i].screenAddress;
            EXPECT_TRUE(a == 0 || a == 1 || a == 640 || a == 641) << a;
        }
        EXPECT_EQ(countColour(Dot, 2, 479), 0);
        pc::hostMouseButtons(0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 640; ++x) kt::putPixel(uint16_t(x), uint16_t(y), 0);
    }
}

TEST_F(IntroEffect, ParticlesLeavingTheScreenStartAgainOnTheTopLine) {
    struct Case {
        const char* what;
        kt::Particle start;
    } cases[] = {
        {"last pixel moving right", {255, 0, 307199}},
        {"last pixel moving down", {0, 255, 307199}},
        {"below the screen", {0, 0, 307200}},
        {"far below the screen", {0, 0, 358801}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeAll(c.start);
        kt::putPixel(639, 479, 0);
        kt::runIntroEffect(Dot, false, 0);
        for (int i = 1; i <= kt::ParticleCount; ++i) ASSERT_LT(kt::particleTable[i].screenAddress, 640);
        EXPECT_GT(countColour(Dot, 0, 0), 0);
        EXPECT_EQ(countColour(Dot, 1, 479), 0);
        for (int x = 0; x < 640; ++x) kt::putPixel(uint16_t(x), 0, 0);
    }
}

TEST_F(IntroEffect, AParticleClearsThePictureInItsOwnColourButNoOther) {
    kt::putPixel(10, 10, Dot);   // picture pixel in the particle colour
    kt::putPixel(300, 10, 77);   // any other picture pixel
    kt::putPixel(301, 10, 0);
    placeAll({0, 0, 10 * 640 + 300});
    kt::particleTable[1].screenAddress = 10 * 640 + 10;
    kt::particleTable[1].rightChance = 0;
    kt::particleTable[1].downChance = 0;
    kt::runIntroEffect(Dot, false, 0);
    const int32_t a = kt::particleTable[1].screenAddress;
    if (a != 10 * 640 + 10) EXPECT_EQ(pixel(10, 10), 0) << "erased when the particle moved off it";
    else EXPECT_EQ(pixel(10, 10), Dot) << "erased and drawn again in place";
    EXPECT_EQ(pixel(300, 10), 77) << "a particle never draws over a coloured pixel, nor erases it";
}

} // namespace
