// Keyboard buffer, mouse driver and timer, on the virtual clock.
#include <gtest/gtest.h>

#include "host/keymap.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "support/machine_fixture.h"

namespace {

using machine_test::MachineTest;
using machine_test::runToEnd;
using InputTest = MachineTest;

// A key with character 0 takes two reads, first the 0 and then its scan code. An ordinary key
// takes one, and its scan code is not handed out: after 'k' the buffer is idle at once, with no
// 0x25 to follow.
TEST_F(InputTest, ReadKeyGivesExtendedKeysInTwoSteps) {
    pc::pushKey({0, 0x51});
    pc::pushKey({'k', 0x25});
    ASSERT_TRUE(pc::keyPressed());
    EXPECT_EQ(pc::readKey(), 0);
    EXPECT_TRUE(pc::keyPressed()) << "the scan code still waits";
    EXPECT_EQ(pc::readKey(), 0x51);
    EXPECT_EQ(pc::readKey(), 'k');
    EXPECT_TRUE(pc::keyboardIdle());
}

// When the buffer is full the new key is lost, not the oldest. Of the twenty pushed, 'a' to 'o'
// come back in order and the last five are gone.
TEST_F(InputTest, AFullBufferDropsKeys) {
    for (int i = 0; i < 20; ++i) pc::pushKey({uint8_t('a' + i), 0});
    int read = 0;
    while (!pc::keyboardIdle()) {
        EXPECT_EQ(pc::readKey(), 'a' + read);
        ++read;
    }
    EXPECT_EQ(read, 15);
}

TEST_F(InputTest, ReadKeyWaitsForScriptedKeysAndPollsLetTimePass) {
    letTimePass(250);
    key("PgDn");
    uint64_t before = pc::clockMicros();
    EXPECT_EQ(pc::readKey(), 0);
    EXPECT_EQ(pc::readKey(), 0x51);
    // The wait has to last the scripted 250 ms, with up to 10 ms allowed on top for the steps in
    // which polling moves the clock. The second read adds no wait of its own, since the scan code
    // is already there.
    EXPECT_GE(pc::clockMicros() - before, 250000u);
    EXPECT_LE(pc::clockMicros() - before, 260000u);
    // Nothing more queued: the next wait ends the run.
    EXPECT_EQ(runToEnd([] { pc::readKey(); }), 70);
}

TEST_F(InputTest, TheVirtualClockTicksAboutEighteenPointTwoTimesASecond) {
    pc::useVirtualClock(true, 0);
    EXPECT_EQ(pc::biosTicks(), 0u);
    // One tick is about 54.925 ms, so 1000 ms hold 18.2 ticks and the count is 18. With the 9000
    // ms below it is 182.07, which gives 182.
    pc::delay(1000);
    EXPECT_EQ(pc::biosTicks(), 18u);
    pc::delay(9000);
    EXPECT_EQ(pc::biosTicks(), 182u);
    // Takes off the ten seconds already spent, so the clock stands at exactly one hour. The ull
    // suffix keeps the product in 64 bits; 3,600,000,000 does not fit a 32-bit int.
    pc::advanceVirtualClock(3600ull * 1000000ull - 10000000ull);
    EXPECT_EQ(pc::biosTicks(), 65543u) << "one hour";
    pc::TimeOfDay t = pc::timeOfDay();
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 0);
    // Started late in the day, the count wraps at midnight.
    pc::useVirtualClock(true, 86400ull * 1000000ull - 1000000ull);
    // A day has 1800B0h ticks. One second before midnight the count is about 18 short of that, and
    // the two-second delay carries it to about 18 past zero.
    EXPECT_GT(pc::biosTicks(), 0x1800B0u - 20u);
    pc::delay(2000);
    EXPECT_LT(pc::biosTicks(), 20u);
}

TEST_F(InputTest, DelayMovesTheVirtualClockExactly) {
    uint64_t before = pc::clockMicros();
    pc::delay(15);
    EXPECT_EQ(pc::clockMicros() - before, 15000u);
}

TEST_F(InputTest, MouseDriverKeepsThePointerInItsLimits) {
    endWhenInputUsedUp(false);  // status calls are polls, and no input is queued
    ASSERT_TRUE(pc::mouseReset());
    pc::MouseStatus s = pc::mouseStatus();
    EXPECT_EQ(s.x, 320);
    EXPECT_EQ(s.y, 240);
    pc::mouseSetHorizontalLimits(0, 625);
    pc::mouseSetVerticalLimits(470, 0);  // swapped, as the driver allows
    pc::hostMouseMoved(639, 479);
    s = pc::mouseStatus();
    EXPECT_EQ(s.x, 625);
    EXPECT_EQ(s.y, 470);
    pc::hostMouseMoved(-30, -5);
    s = pc::mouseStatus();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    // The limits hold for positions set by the program as well as for movement from the host: 700
    // is cut to 625.
    pc::mouseSetPosition(700, 100);
    EXPECT_EQ(pc::mouseStatus().x, 625);
    pc::mouseSetHorizontalLimits(1, 620);
    pc::mouseSetPosition(0, 0);
    EXPECT_EQ(pc::mouseStatus().x, 1);
    pc::hostMouseButtons(3);
    EXPECT_EQ(pc::mouseStatus().buttons, 3);
    ASSERT_TRUE(pc::mouseReset());
    // Column 639 can be reached only if the reset dropped the limits of 1 to 620 set above.
    pc::hostMouseMoved(639, 479);
    EXPECT_EQ(pc::mouseStatus().x, 639) << "a reset sets the whole screen again";
    pc::setMouseInstalled(false);
    EXPECT_FALSE(pc::mouseReset());
}

TEST_F(InputTest, KeyNamesGiveTheirBiosPairs) {
    struct Case { const char* name; uint8_t character, scan; };
    const Case cases[] = {
        {"Enter", 13, 0x1C}, {"Esc", 27, 0x01},   {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},
        {"Space", 32, 0x39}, {"Up", 0, 0x48},     {"Down", 0, 0x50},      {"Left", 0, 0x4B},
        {"Right", 0, 0x4D},  {"PgUp", 0, 0x49},   {"PgDn", 0, 0x51},      {"Home", 0, 0x47},
        {"End", 0, 0x4F},    {"F1", 0, 0x3B},     {"F2", 0, 0x3C},        {"F10", 0, 0x44},
        {"Alt-1", 0, 0x78},  {"Alt-9", 0, 0x80},  {"Alt-0", 0, 0x81},     {"Alt-Q", 0, 0x10},
        {"alt-q", 0, 0x10},
    };
    // Names are matched without regard to case, as the two spellings of Alt-Q show. Keys with
    // character 0 are the ones that readKey hands out in two steps.
    for (const Case& c : cases) {
        pc::BiosKey k{};
        ASSERT_TRUE(host::namedKey(c.name, &k)) << c.name;
        EXPECT_EQ(k.character, c.character) << c.name;
        EXPECT_EQ(k.scanCode, c.scan) << c.name;
    }
    pc::BiosKey k{};
    for (const char* bad : {"F0", "F11", "F01", "Alt-", "Alt-!", "Escape", ""})
        EXPECT_FALSE(host::namedKey(bad, &k)) << bad;
    // Typed letters arrive in the program's code page.
    ASSERT_TRUE(host::characterKey(U'ő', &k));
    EXPECT_EQ(k.character, 0x93);
    ASSERT_TRUE(host::characterKey(U'Ű', &k));
    EXPECT_EQ(k.character, 0x98);
    ASSERT_TRUE(host::characterKey(U'k', &k));
    EXPECT_EQ(k.character, 'k');
    EXPECT_EQ(k.scanCode, 0x25);
    // A letter without a place in the code page is refused rather than replaced by a similar one
    // such as ő.
    EXPECT_FALSE(host::characterKey(U'ô', &k));
}

} // namespace
