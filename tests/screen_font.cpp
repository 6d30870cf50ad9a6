// Glyph cells on both drawing paths, at and across bank boundaries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/state.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/font.h"
#include "screen/vesa.h"

namespace {

constexpr uint8_t Backdrop = 0x77;
constexpr uint32_t ScreenBytes = 640u * 480u;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::resetMachineForTest();
        kt::displayState = {};
        kt::enterGraphicsMode();
        for (uint16_t bank = 0; bank < 5; ++bank) {
            kt::selectWriteBank(bank);
            std::memset(pc::videoWindow(), Backdrop, bank < 4 ? 65536 : ScreenBytes - 4 * 65536);
        }
        kt::selectWriteBank(0);
        pc::resetWindowMoves();
    }

    // The screen as the cell rule says it must look: every pixel of the cell
    // by linear address, everything else untouched.
    static std::vector<uint8_t> expectedScreen(uint16_t x, uint16_t y, uint8_t fg, uint8_t bg, uint8_t c) {
        std::vector<uint8_t> screen(ScreenBytes, Backdrop);
        for (int r = 0; r < 16; ++r)
            for (int col = 0; col < 8; ++col) {
                const uint32_t a = uint32_t(y - 1 + r) * 640 + (x - 1) + col;
                screen[a] = (kt::FontGlyphs[c][r] & (0x80 >> col)) ? fg : bg;
            }
        return screen;
    }

    static void expectScreen(const std::vector<uint8_t>& expected) {
        const uint8_t* memory = pc::videoMemory();
        int wrong = 0;
        for (uint32_t a = 0; a < ScreenBytes && wrong < 10; ++a) {
            if (memory[a] != expected[a]) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << a % 640 << ", " << a / 640 << ") is " << int(memory[a])
                              << ", expected " << int(expected[a]);
            }
        }
        // Nothing beyond the screen either.
        for (uint32_t a = ScreenBytes; a < pc::VideoMemoryBytes; ++a)
            if (memory[a] != 0) {
                ADD_FAILURE() << "video memory at " << a << " written";
                break;
            }
    }
};

// A glyph with set and clear pixels in most rows, so that fg/bg mix-ups show.
uint8_t mixedGlyph() {
    int best = 0, bestScore = -1;
    for (int c = 0; c < 256; ++c) {
        int score = 0;
        for (int r = 0; r < 16; ++r) {
            const uint8_t bits = kt::FontGlyphs[c][r];
            score += bits != 0 && bits != 0xFF;
        }
        if (score > bestScore) best = c, bestScore = score;
    }
    return uint8_t(best);
}

struct CellCase {
    const char* what;
    uint16_t x, y;
};

TEST_F(FontTest, CellsAreWholeAndOpaqueOnEveryPath) {
    const uint8_t c = mixedGlyph();
    ASSERT_GE([&] {
        int n = 0;
        for (int r = 0; r < 16; ++r) n += kt::FontGlyphs[c][r] != 0 && kt::FontGlyphs[c][r] != 0xFF;
        return n;
    }(), 4);
    const CellCase cases[] = {
        {"top of the screen, row by row", 10, 1},
        {"top-left corner", 1, 1},
        {"inside bank 0, direct", 100, 40},
        {"inside bank 1, direct", 300, 150},
        {"cell crossing banks 0/1", 250, 89},
        {"bottom row alone crossing banks 0/1", 251, 88},
        {"cell crossing banks 3/4 mid-line", 380, 400},
        {"cell right above a bank boundary", 255, 87},
        {"top row starting at bank 1's first byte", 257, 103},
        {"top row ending on bank 1's last byte before it", 249, 103},
        {"past column 639, direct", 644, 20},
        {"past column 639, row by row", 644, 1},
        {"bottom-right corner", 633, 465},
    };
    for (const CellCase& cell : cases) {
        SCOPED_TRACE(cell.what);
        SetUp();
        kt::drawGlyph(cell.x, cell.y, 12, 200, c);
        expectScreen(expectedScreen(cell.x, cell.y, 12, 200, c));
        EXPECT_TRUE(pc::interruptsEnabled());
    }
}

TEST_F(FontTest, ACellCrossingBanksWritesItsBottomRowsInTheRightBanks) {
    const uint8_t c = mixedGlyph();
    // (250, 89): bottom line 103 in bank 1, row 14 across the boundary at
    // (256, 102), the rows above in bank 0.
    kt::drawGlyph(250, 89, 1, 2, c);
    const uint8_t* memory = pc::videoMemory();
    for (int col = 0; col < 8; ++col) {
        const uint8_t bit14 = kt::FontGlyphs[c][14] & (0x80 >> col);
        EXPECT_EQ(memory[102 * 640 + 249 + col], bit14 ? 1 : 2) << col;
    }
    EXPECT_EQ(kt::displayState.currentBank, 0);  // the top rows came last

    // (251, 88): the bottom row ends on (256, 102) and (257, 102), offsets 0
    // and 1 of bank 1, not the start of bank 0.
    SetUp();
    kt::drawGlyph(251, 88, 0xDB, 0xDB, 0);
    EXPECT_EQ(pc::videoMemory()[65536], 0xDB);
    EXPECT_EQ(pc::videoMemory()[65537], 0xDB);
    EXPECT_EQ(pc::videoMemory()[0], Backdrop);
    EXPECT_EQ(pc::videoMemory()[1], Backdrop);
}

TEST_F(FontTest, ADirectCellMovesTheWindowAtMostOnce) {
    const uint8_t c = mixedGlyph();
    kt::drawGlyph(300, 150, 5, 6, c);  // bank 1
    EXPECT_EQ(pc::windowMoves(), 1u);
    kt::drawGlyph(308, 150, 5, 6, c);
    kt::drawText(100, 140, 5, 6, "abc");
    EXPECT_EQ(pc::windowMoves(), 1u);
    EXPECT_EQ(kt::displayState.currentBank, 1);
}

TEST_F(FontTest, AFullBlockWithBothColoursZeroBlackensTheCell) {
    kt::drawGlyph(200, 200, 0, 0, 0xDB);
    std::vector<uint8_t> expected(ScreenBytes, Backdrop);
    for (int r = 0; r < 16; ++r)
        for (int col = 0; col < 8; ++col) expected[(199 + r) * 640 + 199 + col] = 0;
    expectScreen(expected);
}

TEST_F(FontTest, ACellPastTheRightEdgeLandsOneLineDown) {
    for (uint16_t y : {uint16_t(1), uint16_t(20)}) {
        SCOPED_TRACE(y);
        SetUp();
        kt::drawGlyph(644, y, 0, 0, 0xDB);
        const uint8_t* memory = pc::videoMemory();
        for (int r = 0; r < 16; ++r) {
            const uint32_t line = uint32_t(y - 1 + r + 1);
            EXPECT_EQ(memory[line * 640 + 2], Backdrop);
            for (int col = 3; col <= 10; ++col) EXPECT_EQ(memory[line * 640 + col], 0);
            EXPECT_EQ(memory[line * 640 + 11], Backdrop);
        }
        EXPECT_EQ(memory[(y - 1) * 640 + 3], Backdrop);   // the cell's own top line
        EXPECT_EQ(memory[(y + 16) * 640 + 3], Backdrop);  // below the moved cell
    }
}

TEST_F(FontTest, TextIsARowOfCellsEightPixelsApart) {
    kt::drawText(400, 300, 3, 4, "");
    expectScreen(std::vector<uint8_t>(ScreenBytes, Backdrop));
    EXPECT_EQ(pc::windowMoves(), 0u);

    const std::string text = "K\x93z\xDB";
    kt::drawText(240, 95, 3, 4, text);  // the third cell crosses banks 0/1
    std::vector<uint8_t> expected(ScreenBytes, Backdrop);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto one = expectedScreen(uint16_t(240 + 8 * i), 95, 3, 4, uint8_t(text[i]));
        for (uint32_t a = 0; a < ScreenBytes; ++a)
            if (one[a] != Backdrop) expected[a] = one[a];
    }
    // Cells are opaque: a glyph pixel that equals the backdrop colour cannot occur here.
    expectScreen(expected);
}

// A screen full of cells on every path, the same for each granularity: a
// bank that does not start at a multiple of 64 KB moves no cell.
TEST_F(FontTest, CellsLandTheSameWhateverTheGranularity) {
    std::vector<uint8_t> reference;
    for (uint8_t kb : {uint8_t(64), uint8_t(1), uint8_t(24), uint8_t(48), uint8_t(40), uint8_t(3)}) {
        SCOPED_TRACE(testing::Message() << "granularity " << int(kb));
        pc::resetMachineForTest();
        pc::setWindowGranularityKb(kb);
        kt::displayState = {};
        kt::enterGraphicsMode();
        // Cells at every column and every second line, so each bank edge is crossed.
        for (uint16_t y = 1; y + 15 <= 480; y += 2)
            for (uint16_t x = 1; x + 7 <= 640; x += 5)
                kt::drawGlyph(x, y, uint8_t(x + y), uint8_t(y), uint8_t(x * 3 + y));
        std::vector<uint8_t> screen(pc::videoMemory(), pc::videoMemory() + ScreenBytes);
        if (reference.empty()) {
            reference = screen;
            continue;
        }
        expectScreen(reference);
    }
}

// A run must leave the bytes, the window moves and the bank of drawing its
// cells one by one, on the four-cell path and without it: runs of every
// length in the banks, across their edges, past the right edge and from x 0,
// in one colour and in a colour per cell, at 64, 24 and 1 KB granularity.
TEST_F(FontTest, ARunIsItsCellsOneByOne) {
    struct RunCase {
        const char* what;
        uint16_t x, y;
        size_t count;
    };
    const RunCase cases[] = {
        {"a line of text in bank 1", 12, 148, 80},
        {"one cell", 300, 150, 1},
        {"three cells", 300, 150, 3},
        {"five cells", 301, 150, 5},
        {"nine cells", 297, 150, 9},
        {"a line across the 1/2 bank edge", 12, 196, 80},
        {"a line whose tops touch bank 2", 12, 308, 80},
        {"from the screen's left edge", 1, 40, 17},
        {"from x 0, wrapping left", 0, 40, 6},
        {"past the right edge", 560, 60, 23},
        {"longer than a line", 12, 260, 130},
        {"at the top", 5, 1, 12},
        {"at the bottom", 12, 465, 80},
    };
    uint8_t characters[160], colours[160];
    for (size_t i = 0; i < 160; ++i) {
        characters[i] = uint8_t(i * 37 + 11);
        colours[i] = uint8_t(i * 13 + 1);
    }
    std::vector<bool> paths{false};
    if (kt::quadStoresAvailable()) paths.push_back(true);
    for (uint8_t kb : {uint8_t(64), uint8_t(24), uint8_t(1)})
        for (bool quads : paths)
            for (bool perCell : {true, false})
                for (const RunCase& run : cases) {
                    SCOPED_TRACE(testing::Message() << run.what << ", " << int(kb) << " KB, quads " << quads
                                                    << (perCell ? ", a colour per cell" : ", one colour"));
                    auto fresh = [&] {
                        SetUp();
                        pc::setWindowGranularityKb(kb);
                        kt::displayState = {};
                        kt::enterGraphicsMode();
                        kt::selectWriteBank(1);  // not where most runs begin
                        pc::resetWindowMoves();
                    };
                    fresh();
                    for (size_t i = 0; i < run.count; ++i)
                        kt::drawGlyph(uint16_t(run.x + 8 * i), run.y, perCell ? colours[i] : 77, 9, characters[i]);
                    const std::vector<uint8_t> expected(pc::videoMemory(), pc::videoMemory() + pc::VideoMemoryBytes);
                    const uint32_t moves = pc::windowMoves();
                    const uint8_t bank = kt::displayState.currentBank;

                    fresh();
                    kt::useQuadStores(quads);
                    if (perCell)
                        kt::drawGlyphRun(run.x, run.y, 9, characters, colours, run.count);
                    else
                        kt::drawGlyphRunInColour(run.x, run.y, 77, 9, characters, run.count);
                    kt::useQuadStores(true);
                    EXPECT_EQ(pc::windowMoves(), moves);
                    EXPECT_EQ(kt::displayState.currentBank, bank);
                    EXPECT_TRUE(pc::interruptsEnabled());
                    const uint8_t* memory = pc::videoMemory();
                    uint32_t wrong = 0;
                    for (uint32_t a = 0; a < pc::VideoMemoryBytes; ++a) wrong += memory[a] != expected[a];
                    EXPECT_EQ(wrong, 0u);
                }
}

} // namespace
