// The text screen and its mirror on standard output.
#include "pc/console.h"

#include <cstdio>
#include <string>

#include "pc/video.h"

namespace pc {

namespace {

const char32_t Cp437Unicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// Code page 852 above 7Fh; below it, it is code page 437.
const char32_t Cp852High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

// The program's page: code page 437 with nine Hungarian letters in place.
char32_t programUnicode(uint8_t b) {
    switch (b) {
    case 0x8D: return U'Í';
    case 0x8F: return U'Á';
    case 0x93: return U'ő';
    case 0x95: return U'Ó';
    case 0x96: return U'ű';
    case 0x97: return U'Ú';
    case 0x98: return U'Ű';
    case 0x9D: return U'§';
    case 0xA7: return U'Ő';
    default: return Cp437Unicode[b];
    }
}

ConsoleCell cells[ConsoleRows][ConsoleColumns];
CodePage pages[ConsoleRows][ConsoleColumns];
// Per row: written since it was last mirrored, and how far writing reached.
bool rowPending[ConsoleRows];
int rowExtent[ConsoleRows];
int cursorX = 0, cursorY = 0;
uint8_t attribute = 0x07;
bool dosBreakChecking = true, crtBreakChecking = true;
std::string* mirrorCapture = nullptr;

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
        rowPending[y] = rowPending[y + 1];
        rowExtent[y] = rowExtent[y + 1];
    }
    blankRow(ConsoleRows - 1, attribute);
}

void blankScreen(uint8_t attr) {
    flushConsoleMirror();
    for (int y = 0; y < ConsoleRows; ++y) blankRow(y, attr);
    cursorX = cursorY = 0;
    markVideoChanged();
}

} // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}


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
            if (cursorX > 0) --cursorX;
            break;
        default:
            cells[cursorY][cursorX] = ConsoleCell{b, attribute};
            pages[cursorY][cursorX] = codePage;
            rowPending[cursorY] = true;
            if (cursorX + 1 > rowExtent[cursorY]) rowExtent[cursorY] = cursorX + 1;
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
void textColor(uint8_t colour) { attribute = uint8_t((attribute & 0x70) | (colour & 0x8F)); }
void textBackground(uint8_t colour) {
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

void resetConsole() {
    for (int y = 0; y < ConsoleRows; ++y) blankRow(y, 0x07);
    cursorX = cursorY = 0;
    attribute = 0x07;
    dosBreakChecking = crtBreakChecking = true;
}

void setConsoleMirrorCapture(std::string* capture) { mirrorCapture = capture; }

char32_t unicodeOf(uint8_t byte, CodePage codePage) {
    if (codePage == CodePage::Cp852) return byte < 0x80 ? Cp437Unicode[byte] : Cp852High[byte - 0x80];
    return programUnicode(byte);
}

bool byteOf(char32_t unicode, CodePage codePage, uint8_t* byte) {
    if (unicode < 0x20 || unicode == 0x7F) {
        // Control characters are their own bytes, whatever glyph they show.
        *byte = uint8_t(unicode);
        return true;
    }
    for (int b = 0x20; b < 256; ++b) {
        if (unicodeOf(uint8_t(b), codePage) == unicode) {
            *byte = uint8_t(b);
            return true;
        }
    }
    for (int b = 1; b < 0x20; ++b) {
        if (unicodeOf(uint8_t(b), codePage) == unicode) {
            *byte = uint8_t(b);
            return true;
        }
    }
    return false;
}

} // namespace pc
