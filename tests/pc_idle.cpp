// What an idle poll may sleep through: clock answers and when they change,
// the rows a present has to take, and a retrace wait that sleeps instead of
// spinning on the real clock.
#include <gtest/gtest.h>

#include "pc/idle.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "support/machine_fixture.h"

namespace {

using machine_test::MachineTest;

class IdleTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        pc::useVirtualClock(true, 0);
    }
};

TEST_F(IdleTest, WithoutAClockReadAnIdlePollWaitsForAnEvent) {
    EXPECT_EQ(pc::idleDeadline(), pc::NoDeadline);
    pc::advanceVirtualClock(123456);
    EXPECT_EQ(pc::idleDeadline(), pc::NoDeadline);
}

TEST_F(IdleTest, TheTickCountHoldsUntilTheDeadline) {
    // Mid-way into some tick, and at a tick's very start.
    for (uint64_t start : {uint64_t(20000), uint64_t(0)}) {
        pc::useVirtualClock(true, start);
        const uint32_t ticks = pc::biosTicks();
        const uint64_t deadline = pc::idleDeadline();
        ASSERT_NE(deadline, pc::NoDeadline);
        ASSERT_GT(deadline, pc::clockMicros());
        EXPECT_LE(deadline - pc::clockMicros(), 54926u) << "one tick is 54925.4 us";
        pc::advanceVirtualClock(deadline - 1 - pc::clockMicros());
        EXPECT_EQ(pc::biosTicks(), ticks) << "the answer changed before the deadline";
        pc::advanceVirtualClock(1);
        EXPECT_EQ(pc::biosTicks(), ticks + 1) << "the deadline is later than the next tick";
    }
}

TEST_F(IdleTest, AnExpiredAnswerGivesAFewPollsThenWaitsForAnEvent) {
    pc::timeOfDay();
    const uint64_t deadline = pc::idleDeadline();
    ASSERT_LE(deadline - pc::clockMicros(), 10000u) << "hundredths change every 10 ms";
    pc::advanceVirtualClock(deadline - pc::clockMicros());
    // The program gets polls without sleep to read the clock again...
    int spare = 0;
    while (pc::idleDeadline() == pc::clockMicros() && spare < 1000) ++spare;
    EXPECT_GT(spare, 5) << "a pass of a wait loop polls five times";
    EXPECT_LT(spare, 1000);
    // ...and one that did not is waiting for input alone.
    EXPECT_EQ(pc::idleDeadline(), pc::NoDeadline);
}

TEST_F(IdleTest, ALaterReadAfterExpiryReplacesTheOldDeadline) {
    pc::biosTicks();
    const uint64_t first = pc::idleDeadline();
    pc::advanceVirtualClock(first - pc::clockMicros() + 5000);
    pc::biosTicks();
    const uint64_t second = pc::idleDeadline();
    EXPECT_GT(second, first) << "the expired answer still held the poll back";
    EXPECT_GT(second, pc::clockMicros());
    // Two answers that both hold: the sooner one decides.
    pc::timeOfDay();
    EXPECT_LE(pc::idleDeadline(), second);
    EXPECT_LE(pc::idleDeadline() - pc::clockMicros(), 10000u);
}

class ChangedRowsTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(pc::vbeSetMode(0x101), 0x004F);
        pc::takeChangedRows();
    }
    static void put(uint32_t address, uint8_t value) {
        pc::vbeSetWindow(0, uint16_t(address / 65536));
        pc::videoWindow()[address % 65536] = value;
    }
};

TEST_F(ChangedRowsTest, AModeSetChangesEveryRowAndTheDacTheWholePicture) {
    pc::vbeSetMode(0x101);
    pc::ChangedRows rows = pc::takeChangedRows();
    EXPECT_EQ(rows.first, 0);
    EXPECT_EQ(rows.last, 479);
    rows = pc::takeChangedRows();
    EXPECT_LT(rows.last, rows.first) << "nothing changed since";
    EXPECT_FALSE(rows.palette);
    pc::portOut(0x3C8, 5);
    pc::portOut(0x3C9, 63);
    EXPECT_TRUE(pc::takeChangedRows().palette);
    EXPECT_FALSE(pc::takeChangedRows().palette);
}

TEST_F(ChangedRowsTest, OnlyTheRowsWrittenAreTaken) {
    struct Case {
        uint32_t address;
        int row;
    };
    // Rows in the middle of a bank, either side of a boundary inside a line,
    // and the last pixel.
    for (const Case& c : {Case{640 * 50 + 7, 50}, Case{65535, 102}, Case{65536, 102}, Case{307199, 479}}) {
        put(c.address, 9);
        pc::ChangedRows rows = pc::takeChangedRows();
        EXPECT_EQ(rows.first, c.row) << c.address;
        EXPECT_EQ(rows.last, c.row) << c.address;
    }
    // Writing the same value again changes nothing that is shown.
    put(640 * 50 + 7, 9);
    pc::ChangedRows rows = pc::takeChangedRows();
    EXPECT_LT(rows.last, rows.first);
}

TEST_F(ChangedRowsTest, TheBankHeldAtALookIsStillWatchedAfterTheWindowMovesOn) {
    pc::vbeSetWindow(0, 1);
    pc::takeChangedRows();
    // Written through the window the program still holds, then it moves on.
    pc::videoWindow()[640 * 10] = 3;  // bank 1: line 112
    pc::vbeSetWindow(0, 3);
    pc::videoWindow()[0] = 4;  // bank 3 starts on line 307
    const pc::ChangedRows rows = pc::takeChangedRows();
    EXPECT_EQ(rows.first, 112);
    EXPECT_EQ(rows.last, 307);
}

// On the real clock a status read in the state the one before saw sleeps
// until the state changes: a retrace wait makes a handful of reads.
TEST_F(MachineTest, ARetraceWaitOnTheRealClockSleepsInsteadOfSpinning) {
    pc::useVirtualClock(false);
    for (int wait = 0; wait < 3; ++wait) {
        int reads = 0;
        while ((pc::portIn(0x3DA) & 0x08) != 0) ++reads;
        ++reads;
        while ((pc::portIn(0x3DA) & 0x08) == 0) ++reads;
        ++reads;
        // Clear at once, then set after one sleep; a late wake misses a
        // retrace and sleeps through one more frame.
        EXPECT_LE(reads, 8) << "wait " << wait;
    }
    pc::useVirtualClock(true);
}

} // namespace
