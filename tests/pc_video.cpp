// The card: the banked window, the mode-information block, the DAC and the
// input status register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pc/timer.h"
#include "pc/video.h"
#include "support/machine_fixture.h"

namespace {

using machine_test::MachineTest;

// Starts each test in mode 101h, 640 by 480 with one byte per pixel, with memory cleared and the
// window at bank 0. A failed assertion in SetUp keeps the test body from running.
class VideoTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(pc::vbeSetMode(0x101), 0x004F);
    }
    // Writes one byte at a linear address of video memory the way the
    // program does: window to the 64 KB bank, then the offset.
    static void putLinear(uint32_t address, uint8_t value) {
        // The bank number can serve as the window position only while the granularity is 64 KB.
        // Address 307199 gives bank 4 and offset 45055.
        pc::vbeSetWindow(0, uint16_t(address / 65536));
        pc::videoWindow()[address % 65536] = value;
    }
};

TEST_F(VideoTest, WindowBytesLandAtTheBankBoundaryAddresses) {
    struct Case { uint32_t address; uint8_t value; };
    // Pairs on either side of the bank boundaries, then the last pixel of the screen, 640 * 480 -
    // 1. The values differ and are all written before any is read, so two addresses that landed on
    // the same byte would show up.
    const Case cases[] = {{0, 1}, {65535, 2}, {65536, 3}, {131071, 4}, {131072, 5}, {307199, 6}};
    for (const Case& c : cases) putLinear(c.address, c.value);
    const uint8_t* memory = pc::videoMemory();
    for (const Case& c : cases) EXPECT_EQ(memory[c.address], c.value) << c.address;
    // Nothing else was touched: neighbours of the boundaries stay clear.
    for (uint32_t a : {1u, 65534u, 65537u, 131070u, 131073u, 307198u, 307200u}) EXPECT_EQ(memory[a], 0) << a;
}

TEST_F(VideoTest, TheWindowShowsVideoMemoryAtItsPosition) {
    pc::vbeSetWindow(0, 1);
    pc::videoWindow()[0] = 0xAA;
    pc::vbeSetWindow(0, 4);
    pc::videoWindow()[45055] = 0xBB;
    pc::vbeSetWindow(0, 1);
    EXPECT_EQ(pc::videoWindow()[0], 0xAA) << "moving back shows what was written there";
    const uint8_t* memory = pc::videoMemory();
    EXPECT_EQ(memory[65536], 0xAA);
    EXPECT_EQ(memory[4 * 65536 + 45055], 0xBB);
    // Bank 15 is the last 64 KB of the 1 MB; bank 16 lies past it and shows
    // scratch that never reaches the screen or anything else.
    pc::vbeSetWindow(0, 15);
    pc::videoWindow()[65535] = 0xCC;
    EXPECT_EQ(pc::videoMemory()[pc::VideoMemoryBytes - 1], 0xCC);
    pc::vbeSetWindow(0, 0xFFFF);
    // Fills the whole window, so a position that wrapped round or was clamped to a real bank would
    // overwrite the bytes checked below.
    std::fill(pc::videoWindow(), pc::videoWindow() + pc::WindowBytes, uint8_t(0xDD));
    EXPECT_EQ(pc::videoMemory()[pc::VideoMemoryBytes - 1], 0xCC);
    EXPECT_EQ(pc::videoMemory()[65536], 0xAA);
}

TEST_F(VideoTest, GranularityScalesWindowPositions) {
    for (uint8_t kb : {uint8_t(4), uint8_t(16), uint8_t(64)}) {
        SCOPED_TRACE(int(kb));
        pc::setWindowGranularityKb(kb);
        uint8_t info[256];
        ASSERT_EQ(pc::vbeModeInfo(0x101, info), 0x004F);
        EXPECT_EQ(info[4] | info[5] << 8, kb);
        // Bank 3 is at position 3 * 64 / granularity.
        pc::vbeSetWindow(0, uint16_t(3 * 64 / kb));
        // With 4 KB steps the position is 48, and 48 * 4096 is 196608, the same as 3 * 65536. The
        // steps of 16 and 64 KB reach it with 12 and 3.
        EXPECT_EQ(pc::windowPosition(0), 3u * 65536u);
        // The value changes with each round, so a byte left by the round before can't satisfy the
        // check.
        pc::videoWindow()[7] = kb;
        EXPECT_EQ(pc::videoMemory()[3 * 65536 + 7], kb);
    }
}

TEST_F(VideoTest, PositionsPastVideoMemoryNeverReachOutsideIt) {
    uint8_t before[16];
    std::memcpy(before, pc::videoMemory(), sizeof before);
    // Position 15 is the last real bank and the others lie past it. Were the position to wrap at 1
    // MB, 16 would land on bank 0, whose first bytes were saved above for comparison.
    for (uint16_t position : {uint16_t(15), uint16_t(16), uint16_t(17), uint16_t(0xFFFF)}) {
        pc::vbeSetWindow(0, position);
        std::memset(pc::videoWindow(), 0x5A, 65536);
    }
    pc::vbeSetWindow(0, 0);
    const uint8_t* memory = pc::videoMemory();
    // Bank 15 is the last of the 1 MB and really holds what was written.
    EXPECT_EQ(memory[15 * 65536], 0x5A);
    EXPECT_EQ(memory[pc::VideoMemoryBytes - 1], 0x5A);
    EXPECT_EQ(std::memcmp(memory, before, sizeof before), 0) << "bank 0 untouched";
}

TEST_F(VideoTest, EveryWindowCallIsCounted) {
    pc::resetWindowMoves();
    // The first call asks for position 0, where the window already stands, and is counted all the
    // same. With the call for window 1 that makes six.
    for (int i = 0; i < 5; ++i) pc::vbeSetWindow(0, uint16_t(i & 1));
    pc::vbeSetWindow(1, 2);
    EXPECT_EQ(pc::windowMoves(), 6u);
    EXPECT_EQ(pc::windowPosition(1), 2u * 65536u);
    pc::resetWindowMoves();
    EXPECT_EQ(pc::windowMoves(), 0u);
}

TEST_F(VideoTest, ModeInformationBlockHasTheFieldsOfMode101) {
    uint8_t info[256];
    ASSERT_EQ(pc::vbeModeInfo(0x101, info), 0x004F);
    // Words in the block are stored low byte first, so they are put together by hand and do not
    // depend on the host's byte order.
    auto word = [&](int at) { return info[at] | info[at + 1] << 8; };
    EXPECT_EQ(info[2], 0x07);
    EXPECT_EQ(word(4), 64);
    EXPECT_EQ(word(6), 64);
    EXPECT_EQ(word(8), 0xA000);
    EXPECT_EQ(word(16), 640);
    EXPECT_EQ(word(18), 640);
    EXPECT_EQ(word(20), 480);
    pc::setWindowAAttributes(0x03);
    pc::vbeModeInfo(0x101, info);
    EXPECT_EQ(info[2], 0x03);
    // In the VBE convention the low byte 4Fh says that the function is supported and a high byte
    // of 01h says that the call failed.
    EXPECT_EQ(pc::vbeModeInfo(0x103, info), 0x014F) << "only mode 101h exists";
}

TEST_F(VideoTest, ModeSetsClearMemoryAndPutTheWindowBackAtZero) {
    struct Case { const char* name; void (*set)(); pc::VideoMode mode; };
    const Case cases[] = {
        {"13h", [] { pc::biosSetMode(0x13); }, pc::VideoMode::Mode13},
        {"03h", [] { pc::biosSetMode(0x03); }, pc::VideoMode::Text3},
        {"101h", [] { pc::vbeSetMode(0x101); }, pc::VideoMode::Vesa101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round begins in mode 101h with a byte in bank 3, so both the cleared memory and
        // the window's return to 0 must come from the mode set under test.
        pc::vbeSetMode(0x101);
        pc::vbeSetWindow(0, 3);
        pc::videoWindow()[10] = 9;
        c.set();
        EXPECT_EQ(pc::videoMode(), c.mode);
        EXPECT_EQ(pc::windowPosition(0), 0u);
        EXPECT_EQ(pc::videoMemory()[3 * 65536 + 10], 0);
        pc::videoWindow()[1] = 1;
        EXPECT_EQ(pc::videoMemory()[1], 1) << "the window shows bank 0 again";
    }
    // Bit 15 keeps video memory.
    pc::videoWindow()[2] = 7;
    // 8101h is mode 101h with bit 15 set. The last case left the window at bank 0, so the 7
    // written above lies at address 2.
    pc::vbeSetMode(0x8101);
    EXPECT_EQ(pc::videoMemory()[2], 7);
}

TEST_F(VideoTest, WithoutAVesaBiosNothingAnswers) {
    pc::setVesaPresent(false);
    uint8_t buffer[512] = {};
    EXPECT_EQ(pc::vbeControllerInfo(buffer), 0x00);
    // Only the low byte is compared: anything but 4Fh there means no VESA BIOS answered, whatever
    // the high byte holds.
    EXPECT_NE(pc::vbeSetMode(0x101) & 0xFF, 0x4F);
    pc::setVesaPresent(true);
    EXPECT_EQ(pc::vbeControllerInfo(buffer), 0x4F);
    EXPECT_EQ(std::memcmp(buffer, "VESA", 4), 0);
}

TEST_F(VideoTest, DacTakesSixBitComponentsWithAutoIncrement) {
    // The program sends 8-bit values divided by 4.
    const uint8_t eightBit[] = {0, 3, 4, 252, 255, 128};
    pc::portOut(0x3C8, 100);
    // Three writes fill one entry, then the index moves on by itself. Divided by 4 the values are
    // 0, 0, 1 for entry 100 and 63, 63, 32 for entry 101.
    for (uint8_t v : eightBit) pc::portOut(0x3C9, uint8_t(v / 4));
    EXPECT_EQ(pc::dacComponent(100, 0), 0);
    EXPECT_EQ(pc::dacComponent(100, 1), 0);
    EXPECT_EQ(pc::dacComponent(100, 2), 1);
    EXPECT_EQ(pc::dacComponent(101, 0), 63);
    EXPECT_EQ(pc::dacComponent(101, 1), 63);
    EXPECT_EQ(pc::dacComponent(101, 2), 32);
    // Only six bits are kept, and the index wraps after 255.
    pc::portOut(0x3C8, 255);
    for (uint8_t v : {uint8_t(0xFF), uint8_t(0x40), uint8_t(0x41), uint8_t(5), uint8_t(6), uint8_t(7)})
        pc::portOut(0x3C9, v);
    // FFh keeps its low six bits, 63; 40h becomes 0 and 41h becomes 1. The next three writes go to
    // entry 0, since the index wraps after 255.
    EXPECT_EQ(pc::dacComponent(255, 0), 63);
    EXPECT_EQ(pc::dacComponent(255, 1), 0);
    EXPECT_EQ(pc::dacComponent(255, 2), 1);
    EXPECT_EQ(pc::dacComponent(0, 0), 5);
    EXPECT_EQ(pc::dacComponent(0, 2), 7);
    // Read back through 3C7h.
    pc::portOut(0x3C7, 101);
    // Reading has its own start index, set through 3C7h, and steps through the components as
    // writing does. The fourth read is already the red of entry 102, which nothing has set.
    EXPECT_EQ(pc::portIn(0x3C9), 63);
    EXPECT_EQ(pc::portIn(0x3C9), 63);
    EXPECT_EQ(pc::portIn(0x3C9), 32);
    EXPECT_EQ(pc::portIn(0x3C9), 0) << "then entry 102";
}

TEST_F(VideoTest, RetraceBitFollowsTheClockAtSeventyFramesASecond) {
    // Count the starts of retraces over one virtual second of status reads.
    uint64_t start = pc::clockMicros();
    int starts = 0;
    bool previous = (pc::portIn(0x3DA) & 8) != 0;
    // The loop ends because each status read moves the virtual clock on; without that no time
    // would pass here.
    while (pc::clockMicros() - start < 1000000) {
        bool now = (pc::portIn(0x3DA) & 8) != 0;
        // Counts only the change from clear to set, since several reads fall within one retrace.
        if (now && !previous) ++starts;
        previous = now;
    }
    // The second may begin anywhere in a frame, so the count can be one off from 70 at either end.
    EXPECT_GE(starts, 69);
    EXPECT_LE(starts, 71);
}

TEST_F(VideoTest, RetraceWaitSeesEveryRetraceAndEndsAtOne) {
    // The program's wait: out of any retrace, then into the next one.
    uint64_t startFrame = pc::clockMicros() * 70 / 1000000;
    for (int i = 0; i < 10; ++i) {
        // Leaving the current retrace first is what makes each pass wait for a new one. Without
        // this loop, a pass that began inside a retrace would end at once and several passes would
        // share one frame.
        while (pc::portIn(0x3DA) & 8) {}
        while (!(pc::portIn(0x3DA) & 8)) {}
    }
    uint64_t frames = pc::clockMicros() * 70 / 1000000 - startFrame;
    // Ten waits should take about ten frames. Where in a frame the first one starts can shift the
    // whole-number count by one; a skipped retrace on each pass would bring it near 20.
    EXPECT_GE(frames, 9u);
    EXPECT_LE(frames, 11u) << "no retrace skipped";
}

} // namespace
