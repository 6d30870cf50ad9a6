// The 80x25 text console (BIOS text mode 3 and the run-time library's CRT).
//
// Every row is mirrored to standard output as UTF-8 when the cursor leaves it
// by a line feed, so a row that is rewritten in place (a progress bar, a
// percentage) is shown as it ended up. Rows still pending are flushed when the
// screen is cleared, the mode changes or the program ends.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/codepage.h"

namespace pc {

constexpr int ConsoleColumns = 80;
constexpr int ConsoleRows = 25;


struct ConsoleCell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;  // background << 4 | foreground
};

// Writes bytes at the cursor in the current colours. CR returns to column 1,
// LF moves down a row (scrolling at the bottom), BEL is ignored, BS moves
// back one column; every other byte is shown as its glyph.
void consoleWrite(std::string_view bytes, CodePage codePage = CodePage::Program);
void consoleWriteLine(std::string_view bytes, CodePage codePage = CodePage::Program);

// Cursor positions count from 1, as the CRT unit counts them.
void gotoXY(int column, int row);
int whereX();
int whereY();
void textColor(uint8_t colour);       // 0..15
void textBackground(uint8_t colour);  // 0..7
void clearScreen();                   // in the current background, cursor to 1,1

ConsoleCell consoleCell(int column, int row);  // column 0..79, row 0..24
CodePage consoleCodePage(int column, int row); // the page the cell was written in

// The run-time library's own Ctrl-Break check (CheckBreak) and DOS's BREAK flag.
void setBreakChecking(bool dosBreak, bool consoleBreak);

// Video BIOS mode 3: every cell blank in 07h, cursor home; the CRT colours stay.
void consoleModeReset();
// Back to the start state (tests, machine start).
void resetConsole();

// Writes out every row that has not been mirrored yet.
void flushConsoleMirror();
// Tests: mirrored lines are also appended here (nullptr: stdout only).
void setConsoleMirrorCapture(std::string* capture);

} // namespace pc
