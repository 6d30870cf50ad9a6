/*
 * Reads the current video mode, palette, video memory and console cells and turns them into opaque
 * 32-bit pixels or into text. renderScreen sizes the picture by the mode, leaves graphics modes to
 * renderRows and draws text cells itself from font glyphs. The cursor is a separate step, to be
 * drawn over a picture that is already rendered. The text dump goes from the same cells to UTF-8
 * without passing through pixels. Nothing is cached here, so each call shows the state at that
 * moment.
 */
#include "host/render.h"

#include <cstdio>
#include <cstring>

#include "pc/console.h"
#include "pc/textfont.h"
#include "pc/video.h"

namespace host {

namespace {

// Stored as 0xRRGGBB without the opaque top byte, which the users of the table add.
const uint32_t TextColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Widens a six-bit component to eight by repeating its top bits at the bottom, so that 63 becomes
// 252 + 3 = 255; a plain shift would stop at 252.
uint32_t dacColour(uint8_t index) {
    auto eight = [&](int c) {
        uint32_t v = pc::dacComponent(index, c);
        return (v << 2) | (v >> 4);
    };
    return 0xFF000000u | eight(0) << 16 | eight(1) << 8 | eight(2);
}

// The program's page shows its nine Hungarian letters with the glyphs that
// code page 852 has for them.
const uint8_t* glyphOf(uint8_t character, pc::CodePage page) {
    if (page == pc::CodePage::Cp852) return pc::TextFont852[character];
    static const uint8_t changed[] = {0x8D, 0x8F, 0x93, 0x95, 0x96, 0x97, 0x98, 0x9D, 0xA7};
    uint8_t in852;
    // The byte goes through Unicode to find its place in page 852. If that page lacks the
    // character, the 437 glyph below is used.
    if (std::memchr(changed, character, sizeof changed) &&
        pc::byteOf(pc::unicodeOf(character, pc::CodePage::Program), pc::CodePage::Cp852, &in852))
        return pc::TextFont852[in852];
    return pc::TextFont437[character];
}

} // namespace

// Row first lands at the start of out, and last is included. The pitch counts pixels, not bytes.
// The caller keeps the rows within the mode's height; in text mode out is left untouched.
void renderRows(uint32_t* out, int pitchPixels, int first, int last) {
    if (pc::videoMode() == pc::VideoMode::Text3) return;
    const int width = pc::videoMode() == pc::VideoMode::Vesa101 ? 640 : 320;
    uint32_t palette[256];
    // Converting the palette once costs 256 conversions, against 307200 if done per pixel at
    // 640x480.
    for (int i = 0; i < 256; ++i) palette[i] = dacColour(uint8_t(i));
    for (int y = first; y <= last; ++y) {
        const uint8_t* in = pc::videoMemory() + size_t(y) * size_t(width);
        uint32_t* row = out + size_t(y - first) * size_t(pitchPixels);
        for (int x = 0; x < width; ++x) row[x] = palette[in[x]];
    }
}

void renderScreen(Picture* picture) {
    switch (pc::videoMode()) {
    case pc::VideoMode::Vesa101:
    case pc::VideoMode::Mode13: {
        bool vesa = pc::videoMode() == pc::VideoMode::Vesa101;
        picture->width = vesa ? 640 : 320;
        picture->height = vesa ? 480 : 200;
        // No clearing is needed, since renderRows overwrites all the pixels.
        picture->pixels.resize(size_t(picture->width) * size_t(picture->height));
        renderRows(picture->pixels.data(), picture->width, 0, picture->height - 1);
        break;
    }
    case pc::VideoMode::Text3: {
        picture->width = 640;
        picture->height = 400;
        picture->pixels.assign(640u * 400u, 0xFF000000u);
        for (int row = 0; row < pc::ConsoleRows; ++row) {
            for (int column = 0; column < pc::ConsoleColumns; ++column) {
                pc::ConsoleCell cell = pc::consoleCell(column, row);
                const uint8_t* glyph = glyphOf(cell.character, pc::consoleCodePage(column, row));
                uint32_t fg = 0xFF000000u | TextColours[cell.attribute & 15];
                // The background has three bits, so bit 7 of the attribute does not alter it: 0x1E
                // and 0x9E both give colour 14 on colour 1.
                uint32_t bg = 0xFF000000u | TextColours[(cell.attribute >> 4) & 7];
                for (int r = 0; r < 16; ++r) {
                    // Cells are 8 pixels wide and 16 high: column 2 of row 1 starts at 16 * 640 +
                    // 16 = 10256.
                    uint32_t* out = &picture->pixels[size_t(row * 16 + r) * 640 + size_t(column) * 8];
                    // The highest bit of a glyph row is its leftmost pixel.
                    for (int c = 0; c < 8; ++c) out[c] = (glyph[r] & (0x80 >> c)) ? fg : bg;
                }
            }
        }
        break;
    }
    }
}

void drawTextCursor(Picture* picture) {
    // The size stands in for the mode: graphics pictures are 640x480 or 320x200 and are left
    // alone.
    if (picture->width != 640 || picture->height != 400) return;
    // The console counts from 1, the cells from 0. A cursor outside the screen draws nothing.
    const int column = pc::whereX() - 1, row = pc::whereY() - 1;
    if (column < 0 || column >= pc::ConsoleColumns || row < 0 || row >= pc::ConsoleRows) return;
    const uint32_t colour = 0xFF000000u | TextColours[pc::consoleCell(column, row).attribute & 15];
    for (int r = 14; r < 16; ++r) {
        uint32_t* out = &picture->pixels[size_t(row * 16 + r) * 640 + size_t(column) * 8];
        for (int c = 0; c < 8; ++c) out[c] = colour;
    }
}


std::string textScreenDump() {
    std::string out;
    for (int row = 0; row < pc::ConsoleRows; ++row) {
        for (int column = 0; column < pc::ConsoleColumns; ++column) {
            pc::ConsoleCell cell = pc::consoleCell(column, row);
            char32_t c = pc::unicodeOf(cell.character, pc::consoleCodePage(column, row));
            // A zero character is written as a blank, so that the line keeps its columns.
            pc::appendUtf8(out, c == 0 ? U' ' : c);
        }
        out += '\n';
    }
    out += '\n';
    static const char hex[] = "0123456789ABCDEF";
    for (int row = 0; row < pc::ConsoleRows; ++row) {
        for (int column = 0; column < pc::ConsoleColumns; ++column) {
            uint8_t a = pc::consoleCell(column, row).attribute;
            out += hex[a >> 4];
            out += hex[a & 15];
        }
        out += '\n';
    }
    return out;
}

bool writeTextScreen(const std::string& path, std::string* error) {
    std::string text = textScreenDump();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + path;
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands before ok in the condition so that the file is closed even after a failed
    // write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) *error = "cannot write " + path;
    return ok;
}

} // namespace host
