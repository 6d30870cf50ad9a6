// Banked pixel access, window selection and the palette of mode 101h.
#include <gtest/gtest.h>

#include "common/state.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "screen/vesa.h"

namespace {

// Starts each test on a reset machine in the 640x480 mode. The VESA check comes before the mode
// set, and the move counter is cleared last so that moves made while setting the mode are not
// counted.
class VesaTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::resetMachineForTest();
        kt::displayState = {};
        ASSERT_TRUE(kt::detectVesa());
        kt::enterGraphicsMode();
        pc::resetWindowMoves();
    }
};

// A pixel with the 64 KB bank it belongs to and its offset inside that bank.
struct AddressCase {
    uint16_t x, y;
    uint8_t bank;
    uint32_t offset;
};

TEST_F(VesaTest, PixelsLandAtTheirBankAndOffset) {
    // The address is y * 640 + x. (255, 102) gives 65535, the last byte of bank 0, and (256, 102)
    // gives 65536, the first of bank 1. The last pixel, (639, 479), is 307199, which less 4 *
    // 65536 leaves 45055.
    const AddressCase cases[] = {
        {255, 102, 0, 65535}, {256, 102, 1, 0}, {512, 204, 2, 0},
        {128, 307, 3, 0},     {384, 409, 4, 0}, {639, 479, 4, 45055},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        kt::putPixel(c.x, c.y, 0xA5);
        EXPECT_EQ(kt::displayState.currentBank, c.bank);
        // The recorded bank and the real window position are checked separately, since the program
        // skips a move when its record says the bank is already current.
        EXPECT_EQ(pc::windowPosition(0), c.bank * 65536u);
        EXPECT_EQ(pc::videoMemory()[c.bank * 65536u + c.offset], 0xA5);
        EXPECT_EQ(kt::getPixel(c.x, c.y), 0xA5);
        kt::putPixel(c.x, c.y, 0);
    }
}

TEST_F(VesaTest, TheWindowMovesOnlyWhenTheBankChanges) {
    // Bank 0 is current after the mode set: no move at all.
    kt::putPixel(0, 0, 1);
    kt::putPixel(10, 10, 2);
    EXPECT_EQ(pc::windowMoves(), 0u);

    // Two pixels in bank 2: one move for the first.
    kt::putPixel(0, 250, 3);
    kt::putPixel(1, 250, 4);
    EXPECT_EQ(pc::windowMoves(), 1u);

    // Alternating between banks 0 and 1: a move on every write.
    pc::resetWindowMoves();
    // Even steps write x 255 in bank 0, odd ones x 256 in bank 1. Bank 2 is still current from
    // above, so the first write needs a move as well.
    for (int i = 0; i < 6; ++i) kt::putPixel(i % 2 ? 256 : 255, 102, 9);
    EXPECT_EQ(pc::windowMoves(), 6u);
}

TEST_F(VesaTest, AReadInAnotherBankSparesTheFollowingWriteAMove) {
    // Row 400 starts at 256000, below the 262144 where bank 4 begins.
    kt::putPixel(5, 400, 77);  // bank 3
    kt::putPixel(5, 5, 0);     // back to bank 0
    pc::resetWindowMoves();
    EXPECT_EQ(kt::getPixel(5, 400), 77);
    EXPECT_EQ(kt::displayState.currentBank, 3);
    EXPECT_EQ(pc::windowMoves(), 1u);
    // The read left bank 3 current, so this write finds its bank in place and the count stays at
    // 1.
    kt::putPixel(6, 400, 78);
    EXPECT_EQ(pc::windowMoves(), 1u);
    EXPECT_EQ(kt::getPixel(6, 400), 78);
}

TEST_F(VesaTest, ModeSetsLeaveTheBankRecordAndSetTheLineLength) {
    // Row 479 lies in bank 4. A nonzero bank is needed here, because a mode set that cleared the
    // record would go unnoticed with bank 0.
    kt::putPixel(0, 479, 1);
    ASSERT_EQ(kt::displayState.currentBank, 4);
    kt::setMode13();
    EXPECT_EQ(kt::displayState.currentBank, 4);
    EXPECT_EQ(kt::lineLength(), 320);
    kt::enterGraphicsMode();
    EXPECT_EQ(kt::displayState.currentBank, 4);
    EXPECT_EQ(kt::lineLength(), 640);
}

TEST_F(VesaTest, WindowAttributesChooseTheWindows) {
    struct Case {
        uint8_t attributes, readWindow, writeWindow;
    };
    // Bits 1/3 make window A readable, bits 2/5/6 writable (the masks are wide).
    const Case cases[] = {
        {0x07, 0, 0}, {0x03, 0, 1}, {0x05, 1, 0}, {0x01, 1, 1},
        {0x08, 0, 1}, {0x20, 1, 0}, {0x40, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attributes " << int(c.attributes));
        pc::setWindowAAttributes(c.attributes);
        // The attributes are picked up at the mode set, so the mode is entered again for each
        // case.
        kt::enterGraphicsMode();
        EXPECT_EQ(kt::displayState.vesaReadWindow, c.readWindow);
        EXPECT_EQ(kt::displayState.vesaWriteWindow, c.writeWindow);
    }
}

// Every granularity a BIOS may report: the powers of two, odd ones that do
// not divide 64 KB, 0 (none reported) and one above the window.
const uint8_t AllGranularities[] = {1, 2, 4, 8, 16, 32, 64, 24, 48, 40, 3, 33, 0, 128};

TEST_F(VesaTest, BanksStartWhereTheWindowCanBePlacedAndFitInIt) {
    struct Case {
        uint8_t granularityKb;
        uint32_t bankBytes;
    };
    // A bank is the largest multiple of the granularity that fits in 64 KB. For 24 KB that is two
    // steps, 49152 bytes; for 3 KB it is 21 steps, 64512 bytes; for 40 KB a single step has to do.
    const Case cases[] = {
        {1, 65536},  {2, 65536},  {4, 65536},  {8, 65536}, {16, 65536}, {32, 65536}, {64, 65536},
        {24, 49152}, {48, 49152}, {40, 40960}, {3, 64512}, {33, 33792},
        // None reported, or more than the window: taken as 64 KB, as the card takes 0.
        {0, 65536},  {128, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "granularity " << int(c.granularityKb));
        pc::setWindowGranularityKb(c.granularityKb);
        kt::enterGraphicsMode();
        // The reported value is kept unchanged, even 0 or 128; the replacement by 64 KB shows in
        // bankBytes alone.
        EXPECT_EQ(kt::displayState.windowGranularityKb, c.granularityKb);
        EXPECT_EQ(kt::bankBytes, c.bankBytes);
        if (c.granularityKb == 128) continue;  // no placement of such a card is right
        kt::selectWriteBank(3);
        // With 24 KB steps bank 3 starts at 147456, which is six whole steps, so the window can be
        // placed there exactly.
        EXPECT_EQ(pc::windowPosition(0), 3 * c.bankBytes);
        EXPECT_EQ(kt::displayState.currentBank, 3);
    }
}

TEST_F(VesaTest, EveryPixelLandsAtItsAddressWhateverTheGranularity) {
    // The row number is added because a * 7 alone repeats every 256 bytes, and a bank landing 64
    // KB off would then look right.
    auto colourOf = [](uint32_t a) { return uint8_t(a * 7 + a / 640); };
    for (uint8_t kb : AllGranularities) {
        if (kb == 128) continue;
        SCOPED_TRACE(testing::Message() << "granularity " << int(kb));
        pc::setWindowGranularityKb(kb);
        kt::enterGraphicsMode();
        for (uint16_t y = 0; y < kt::ScreenHeight; ++y)
            for (uint16_t x = 0; x < kt::ScreenWidth; ++x) kt::putPixel(x, y, colourOf(y * 640u + x));
        int wrong = 0;
        // Stops after five wrong addresses, since one misplaced bank would otherwise report tens
        // of thousands.
        for (uint32_t a = 0; a < 640u * 480u && wrong < 5; ++a)
            if (pc::videoMemory()[a] != colourOf(a)) ++wrong, ADD_FAILURE() << "address " << a;
        // Memory past address 307199 is zero after the machine reset and must stay so; a wrongly
        // computed last bank would spill into it.
        for (uint32_t a = 640u * 480u; a < pc::VideoMemoryBytes; ++a)
            if (pc::videoMemory()[a] != 0) {
                ADD_FAILURE() << "written past the screen at " << a;
                break;
            }
        // Reading back goes through the read window with the same arithmetic.
        for (uint32_t a : {0u, 49151u, 49152u, 65535u, 65536u, 307199u})
            EXPECT_EQ(kt::getPixel(uint16_t(a % 640), uint16_t(a / 640)), colourOf(a)) << a;
    }
}

TEST_F(VesaTest, PaletteComponentsLoseTheirLowTwoBits) {
    struct Case {
        uint8_t in, out;
    };
    const Case cases[] = {{0, 0}, {3, 0}, {4, 1}, {128, 32}, {251, 62}, {252, 63}, {255, 63}};
    for (const Case& c : cases) {
        // Green gets the complement of the other two, so a swap of green with red or blue shows:
        // 251 gives 62 for red and 1 for green.
        kt::setPaletteEntry(17, c.in, 255 - c.in, c.in);
        EXPECT_EQ(pc::dacComponent(17, 0), c.out) << int(c.in);
        EXPECT_EQ(pc::dacComponent(17, 1), (255 - c.in) >> 2) << int(c.in);
        EXPECT_EQ(pc::dacComponent(17, 2), c.out) << int(c.in);
    }
}

TEST_F(VesaTest, InterfaceColoursAreBlankedAndRestoredAroundTheirEntries) {
    // A uniform background of 40, 80, 120 reads back as 10, 20, 30, which makes a touched
    // neighbour of the interface entries visible.
    for (int i = 0; i < 256; ++i) kt::setPaletteEntry(uint8_t(i), 40, 80, 120);
    kt::restoreUiColours();
    for (int i = 0; i < 10; ++i) {
        const kt::RgbColour& c = kt::UiColourTable[i];
        EXPECT_EQ(pc::dacComponent(uint8_t(100 + i), 0), c.red >> 2);
        EXPECT_EQ(pc::dacComponent(uint8_t(100 + i), 1), c.green >> 2);
        EXPECT_EQ(pc::dacComponent(uint8_t(100 + i), 2), c.blue >> 2);
    }
    // Entries 99 and 110 border the ten interface colours and must keep the background.
    EXPECT_EQ(pc::dacComponent(99, 0), 10);
    EXPECT_EQ(pc::dacComponent(110, 2), 30);

    kt::blankTextColours();
    for (int i = 100; i <= 107; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(pc::dacComponent(uint8_t(i), k), 0) << i;
    EXPECT_EQ(pc::dacComponent(108, 0), 63);  // the pointer keeps white and black
    EXPECT_EQ(pc::dacComponent(109, 0), 0);
    EXPECT_EQ(pc::dacComponent(99, 1), 20);
    EXPECT_EQ(pc::dacComponent(110, 1), 20);

    kt::blackenPalette();
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pc::dacComponent(uint8_t(i), k), 0) << i;
}

// Bit 3 of port 0x3DA is set during a vertical retrace. At 70 frames a second a frame lasts 14285
// microseconds, the measure for both waits.
TEST_F(VesaTest, RetraceWaitDuringARetraceWaitsForTheNextOne) {
    constexpr uint64_t FrameMicros = 1000000 / 70;
    // Into a retrace first.
    while ((pc::portIn(0x3DA) & 8) == 0) {
    }
    const uint64_t inRetrace = pc::clockMicros();
    kt::waitVerticalRetrace();
    const uint64_t next = pc::clockMicros();
    EXPECT_NE(pc::portIn(0x3DA) & 8, 0);
    // Returning at once because a retrace is already running would give a difference near zero;
    // more than half a frame proves that the wait went on to the next one.
    EXPECT_GT(next - inRetrace, FrameMicros / 2);
    EXPECT_LT(next - inRetrace, FrameMicros + 1000);

    // Outside a retrace it returns at the start of the coming one.
    while ((pc::portIn(0x3DA) & 8) != 0) {
    }
    const uint64_t outside = pc::clockMicros();
    kt::waitVerticalRetrace();
    // From outside a retrace the next one is less than a frame away, so a wait that skipped it
    // would exceed this limit.
    EXPECT_LT(pc::clockMicros() - outside, FrameMicros);
}

} // namespace
