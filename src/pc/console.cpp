// The text screen and its mirror on standard output.
#include "pc/console.h"

#include <cstdio>
#include <string>

#include "pc/codepage.h"
#include "pc/video.h"

namespace pc {

namespace {

ConsoleCell cells[ConsoleRows][ConsoleColumns];
// Kept in step with cells: a byte names a character only together with its page, so blanking and
// scrolling must change both arrays.
CodePage pages[ConsoleRows][ConsoleColumns];
// Per row: written since it was last mirrored, and how far writing reached.
bool rowPending[ConsoleRows];
// One past the rightmost column written; carriage returns and backspaces don't lower it. A write
// at cursorX 9 makes it at least 10.
int rowExtent[ConsoleRows];
int cursorX = 0, cursorY = 0;
uint8_t attribute = 0x07;
bool dosBreakChecking = true, crtBreakChecking = true;
// Borrowed from the caller, so the string must outlive its use here or be replaced by nullptr.
std::string* mirrorCapture = nullptr;

// Prints from column 0 up to the extent, so older text left of a new write is repeated, and a row
// with no new writes gives a bare newline.
void mirrorRow(int row) {
    std::string line;
    for (int x = 0; x < rowExtent[row]; ++x) {
        char32_t c = unicodeOf(cells[row][x].character, pages[row][x]);
        appendUtf8(line, c == 0 ? U' ' : c);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (mirrorCapture) *mirrorCapture += line;
    rowPending[row] = false;
    rowExtent[row] = 0;
}

void blankRow(int row, uint8_t attr) {
    for (int x = 0; x < ConsoleColumns; ++x) {
        cells[row][x] = ConsoleCell{' ', attr};
        pages[row][x] = CodePage::Program;
    }
    rowPending[row] = false;
    rowExtent[row] = 0;
}

// Mirroring comes before the scroll, so the row moves up with its pending flag already cleared and
// isn't printed twice. The column stays as it was.
void lineFeed() {
    mirrorRow(cursorY);
    if (cursorY < ConsoleRows - 1) {
        ++cursorY;
        return;
    }
    for (int y = 0; y + 1 < ConsoleRows; ++y) {
        for (int x = 0; x < ConsoleColumns; ++x) {
            cells[y][x] = cells[y + 1][x];
            pages[y][x] = pages[y + 1][x];
        }
        // gotoXY leaves a row without mirroring it, so rows above may still be pending and their
        // state must move with their text.
        rowPending[y] = rowPending[y + 1];
        rowExtent[y] = rowExtent[y + 1];
    }
    blankRow(ConsoleRows - 1, attribute);
}

void blankScreen(uint8_t attr) {
    // Must come before the blanking: blankRow clears the pending flags, and the text would never
    // be mirrored.
    flushConsoleMirror();
    for (int y = 0; y < ConsoleRows; ++y) blankRow(y, attr);
    cursorX = cursorY = 0;
    markVideoChanged();
}

} // namespace


void consoleWrite(std::string_view bytes, CodePage codePage) {
    for (char ch : bytes) {
        uint8_t b = uint8_t(ch);
        switch (b) {
        case '\r':
            cursorX = 0;
            break;
        case '\n':
            lineFeed();
            break;
        case 7:
            break;
        case 8:
            // The cell keeps its character, and the cursor stops at column 0 without going up a
            // row.
            if (cursorX > 0) --cursorX;
            break;
        default:
            cells[cursorY][cursorX] = ConsoleCell{b, attribute};
            pages[cursorY][cursorX] = codePage;
            rowPending[cursorY] = true;
            if (cursorX + 1 > rowExtent[cursorY]) rowExtent[cursorY] = cursorX + 1;
            // Wraps right after the last column, so an 80-character consoleWriteLine from column 0
            // moves down two rows.
            if (++cursorX == ConsoleColumns) {
                cursorX = 0;
                lineFeed();
            }
        }
    }
    markVideoChanged();
}

void consoleWriteLine(std::string_view bytes, CodePage codePage) {
    consoleWrite(bytes, codePage);
    consoleWrite("\r\n", codePage);
}

void gotoXY(int column, int row) {
    // The CRT unit ignores positions off the screen.
    if (column < 1 || column > ConsoleColumns || row < 1 || row > ConsoleRows) return;
    cursorX = column - 1;
    cursorY = row - 1;
}

int whereX() { return cursorX + 1; }
int whereY() { return cursorY + 1; }
// Keeps background bits 4 to 6 and replaces the rest, bit 7 included: 17h with colour 14 becomes
// 1Eh.
void textColor(uint8_t colour) { attribute = uint8_t((attribute & 0x70) | (colour & 0x8F)); }
void textBackground(uint8_t colour) {
    // Bit 7 and the foreground survive: 1Eh with colour 4 becomes 4Eh.
    attribute = uint8_t((attribute & 0x8F) | ((colour & 7) << 4));
}
void clearScreen() { blankScreen(attribute); }
void consoleModeReset() { blankScreen(0x07); }

ConsoleCell consoleCell(int column, int row) {
    if (column < 0 || column >= ConsoleColumns || row < 0 || row >= ConsoleRows) return {};
    return cells[row][column];
}

CodePage consoleCodePage(int column, int row) {
    if (column < 0 || column >= ConsoleColumns || row < 0 || row >= ConsoleRows)
        return CodePage::Program;
    return pages[row][column];
}

void setBreakChecking(bool dosBreak, bool consoleBreak) {
    dosBreakChecking = dosBreak;
    crtBreakChecking = consoleBreak;
}

void flushConsoleMirror() {
    for (int y = 0; y < ConsoleRows; ++y)
        if (rowPending[y]) mirrorRow(y);
}

// Unlike blankScreen, this drops pending rows unprinted; the capture string stays set.
void resetConsole() {
    for (int y = 0; y < ConsoleRows; ++y) blankRow(y, 0x07);
    cursorX = cursorY = 0;
    attribute = 0x07;
    dosBreakChecking = crtBreakChecking = true;
}

void setConsoleMirrorCapture(std::string* capture) { mirrorCapture = capture; }

} // namespace pc
