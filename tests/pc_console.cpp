// The text console: cells, cursor, scrolling, code pages and the mirror on stdout.
#include <gtest/gtest.h>

#include "pc/console.h"
#include "pc/video.h"
#include "support/machine_fixture.h"

namespace {

using machine_test::MachineTest;
using ConsoleTest = MachineTest;

// Reads the cells back with zero-based coordinates, while gotoXY, whereX and whereY count from 1.
// The string is always the full width of the screen, blanks included, so callers cut it with
// substr or compare it with a whole row of spaces.
std::string rowText(int row) {
    std::string s;
    for (int x = 0; x < pc::ConsoleColumns; ++x) s += char(pc::consoleCell(x, row).character);
    return s;
}

TEST_F(ConsoleTest, TheProgramsCodePageHasNineHungarianLetters) {
    // The last column is what code page 437 has at the same byte. The program's page must have no
    // byte left for it.
    struct Case { uint8_t byte; char32_t program, cp437; };
    const Case changed[] = {{0x8D, U'Í', U'ì'}, {0x8F, U'Á', U'Å'}, {0x93, U'ő', U'ô'},
                            {0x95, U'Ó', U'ò'}, {0x96, U'ű', U'û'}, {0x97, U'Ú', U'ù'},
                            {0x98, U'Ű', U'ÿ'}, {0x9D, U'§', U'¥'}, {0xA7, U'Ő', U'º'}};
    for (const Case& c : changed) {
        EXPECT_EQ(pc::unicodeOf(c.byte, pc::CodePage::Program), c.program) << int(c.byte);
        uint8_t b = 0;
        ASSERT_TRUE(pc::byteOf(c.program, pc::CodePage::Program, &b));
        EXPECT_EQ(b, c.byte);
        EXPECT_FALSE(pc::byteOf(c.cp437, pc::CodePage::Program, &b)) << "replaced, so gone";
    }
    // The rest is code page 437.
    EXPECT_EQ(pc::unicodeOf(0x82, pc::CodePage::Program), U'é');
    EXPECT_EQ(pc::unicodeOf(0x94, pc::CodePage::Program), U'ö');
    EXPECT_EQ(pc::unicodeOf(0x9A, pc::CodePage::Program), U'Ü');
    EXPECT_EQ(pc::unicodeOf(0xDB, pc::CodePage::Program), U'█');
    EXPECT_EQ(pc::unicodeOf(0xEF, pc::CodePage::Program), U'∩');
    EXPECT_EQ(pc::unicodeOf(0x01, pc::CodePage::Program), U'☺');
    // Code page 852 as usual.
    EXPECT_EQ(pc::unicodeOf(0xFB, pc::CodePage::Cp852), U'ű');
    EXPECT_EQ(pc::unicodeOf(0x8B, pc::CodePage::Cp852), U'ő');
    EXPECT_EQ(pc::unicodeOf(0xA0, pc::CodePage::Cp852), U'á');
    // Every byte goes there and back in both pages; a pictograph that is
    // also a letter (§ at 15h) comes back as the letter's byte.
    for (int b = 0; b < 256; ++b)
        for (pc::CodePage page : {pc::CodePage::Program, pc::CodePage::Cp852}) {
            uint8_t back = 0;
            ASSERT_TRUE(pc::byteOf(pc::unicodeOf(uint8_t(b), page), page, &back)) << b;
            EXPECT_EQ(pc::unicodeOf(back, page), pc::unicodeOf(uint8_t(b), page));
            // Below 20h two bytes may share a character, so only the character has to survive
            // there: 15h gives §, which comes back as 9Dh, and 9Dh is § again. From 20h up the
            // byte itself must return.
            if (b >= 0x20) EXPECT_EQ(back, b);
        }
    uint8_t section = 0;
    ASSERT_TRUE(pc::byteOf(U'§', pc::CodePage::Program, &section));
    EXPECT_EQ(section, 0x9D);
}

TEST_F(ConsoleTest, WritesPlaceCellsInTheCurrentColours) {
    pc::textColor(15);
    pc::textBackground(1);
    pc::gotoXY(38, 5);
    pc::consoleWrite(" Windows ", pc::CodePage::Cp852);
    // Nine characters from column 38 leave the cursor at 38 + 9 = 47.
    EXPECT_EQ(pc::whereX(), 47);
    EXPECT_EQ(pc::whereY(), 5);
    // Zero-based (38, 4) is column 39 of row 5: the W, since the leading space took column 38.
    pc::ConsoleCell cell = pc::consoleCell(38, 4);
    EXPECT_EQ(cell.character, 'W');
    // The background is the high half and the text colour the low half: 1 * 16 + 15 = 1Fh.
    EXPECT_EQ(cell.attribute, 0x1F);
    EXPECT_EQ(pc::consoleCodePage(38, 4), pc::CodePage::Cp852);
    pc::clearScreen();
    EXPECT_EQ(pc::consoleCell(0, 0).attribute, 0x1F) << "cleared in the current background";
    EXPECT_EQ(pc::whereX(), 1);
    EXPECT_EQ(pc::whereY(), 1);
}

TEST_F(ConsoleTest, ControlBytesAndWrapping) {
    pc::consoleWrite("abc\bX\x07\rZ");
    // The backspace steps back onto the c without erasing it, and X replaces it. The bell takes no
    // cell, and after the carriage return Z replaces the a.
    EXPECT_EQ(rowText(0).substr(0, 4), "ZbX ");
    pc::consoleWrite("\n");
    EXPECT_EQ(pc::whereX(), 2) << "a line feed keeps the column";
    EXPECT_EQ(pc::whereY(), 2);
    pc::gotoXY(80, 3);
    pc::consoleWrite("ab");
    EXPECT_EQ(pc::consoleCell(79, 2).character, 'a');
    EXPECT_EQ(pc::consoleCell(0, 3).character, 'b');
    // The b wrapped onto row 4. Either of these calls, if obeyed, would move the cursor to row 1.
    pc::gotoXY(0, 1);
    pc::gotoXY(81, 1);
    EXPECT_EQ(pc::whereY(), 4) << "positions off the screen are ignored";
}

TEST_F(ConsoleTest, TheBottomLineScrollsTheScreenUp) {
    for (int i = 0; i < 26; ++i) pc::consoleWriteLine("line " + std::to_string(i));
    EXPECT_EQ(rowText(0).substr(0, 6), "line 2");
    EXPECT_EQ(rowText(23).substr(0, 7), "line 25");
    EXPECT_EQ(rowText(24), std::string(80, ' '));
    EXPECT_EQ(pc::whereY(), 25);
}

TEST_F(ConsoleTest, TheMirrorShowsRowsAsTheyEndedUp) {
    // A progress bar: brackets first, then the dots over the blanks.
    pc::consoleWrite("Loading: [");
    // Column 11, just after the bracket. The dots return here and overwrite the five blanks.
    int x = pc::whereX(), y = pc::whereY();
    pc::consoleWrite(std::string(5, ' ') + "]");
    pc::gotoXY(x, y);
    for (int i = 0; i < 5; ++i) pc::consoleWrite(".");
    EXPECT_EQ(consoleOutput(), "") << "nothing until the row is left";
    // After the dots the cursor is on the closing bracket in column 16. Two columns on, the next
    // text leaves the bracket and one blank standing.
    pc::gotoXY(pc::whereX() + 2, pc::whereY());
    pc::consoleWriteLine("K\x82sz! ");
    pc::consoleWriteLine("");
    pc::consoleWrite("\x97gy", pc::CodePage::Program);
    EXPECT_EQ(consoleOutput(), "Loading: [.....] K\u00e9sz! \n\n");
    // The flush sends a row the cursor is still on and ends it with a line feed of its own.
    pc::flushConsoleMirror();
    EXPECT_EQ(consoleOutput(), "Loading: [.....] K\u00e9sz! \n\n\u00dagy\n");
    // Code page 852 text is mirrored from its own page.
    pc::consoleWriteLine("\xFB", pc::CodePage::Cp852);
    // Three bytes are compared because ű takes two in UTF-8, and the line feed is the third.
    EXPECT_EQ(consoleOutput().substr(consoleOutput().size() - 3), "\u0171\n");
}

TEST_F(ConsoleTest, TextModeClearsTheScreenButKeepsTheColours) {
    pc::textColor(14);
    pc::consoleWrite("pending");
    pc::biosSetMode(0x03);
    EXPECT_EQ(consoleOutput(), "pending\n") << "a mode change flushes the mirror";
    EXPECT_EQ(pc::consoleCell(0, 0).character, ' ');
    // The mode change blanks the cells in 07h, not in the chosen yellow. The next write still uses
    // colour 14 and gives 0Eh. It lands in the first cell, so the cursor went home as well.
    EXPECT_EQ(pc::consoleCell(0, 0).attribute, 0x07);
    pc::consoleWrite("x");
    EXPECT_EQ(pc::consoleCell(0, 0).attribute, 0x0E);
}

} // namespace
