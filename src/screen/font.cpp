// The program's 8x16 font and text drawing, straight into the banked window.
#include "screen/font.h"

#include <array>
#include <bit>
#include <cstring>

#include "pc/machine.h"
#include "pc/video.h"
#include "screen/vesa.h"

namespace kt {

namespace {

constexpr uint32_t CellLines = 16;

// For every glyph row byte, eight bytes of 0xFF (bit set) or 0x00 (clear),
// leftmost pixel (bit 7) in the lowest address. A row is then one 8-byte store.
constexpr std::array<uint64_t, 256> makeRowMasks() {
    std::array<uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        uint64_t mask = 0;
        for (int c = 0; c < 8; ++c) {
            if (bits & (0x80 >> c)) mask |= uint64_t{0xFF} << (8 * c);
        }
        masks[bits] = mask;
    }
    return masks;
}
constexpr std::array<uint64_t, 256> RowMasks = makeRowMasks();

inline uint64_t rowPixels(uint8_t bits, uint64_t fgBytes, uint64_t bgBytes) {
    const uint64_t mask = RowMasks[bits];
    return (fgBytes & mask) | (bgBytes & ~mask);
}

// The masks are laid out for a little-endian store; a big-endian host would
// need them reversed, so say so at compile time instead of drawing mirrored.
static_assert(std::endian::native == std::endian::little);

inline void storeRow(uint8_t* window, uint32_t offset, uint64_t pixels) {
    std::memcpy(window + offset, &pixels, 8);
}

} // namespace

void drawGlyph(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, uint8_t character) {
    pc::disableInterrupts();
    const uint8_t* glyph = FontGlyphs[character];
    const uint64_t fgBytes = uint64_t{foreground} * 0x0101010101010101ull;
    const uint64_t bgBytes = uint64_t{background} * 0x0101010101010101ull;

    const uint16_t bottomLine = static_cast<uint16_t>(y + 14);
    const uint16_t left = static_cast<uint16_t>(x - 1);
    const uint32_t bottomLeft = uint32_t{bottomLine} * ScreenWidth + left;
    const uint32_t bank = bottomLeft >> 16;

    const bool direct = bottomLine >= CellLines &&
                        ((bottomLeft + 7) >> 16) == bank &&
                        ((bottomLeft - CellLines * ScreenWidth) >> 16) == bank;
    if (direct) {
        if (static_cast<uint8_t>(bank) != displayState.currentBank) selectWriteBank(static_cast<uint16_t>(bank));
        uint8_t* window = pc::videoWindow();
        uint32_t offset = bottomLeft & 0xFFFF;
        for (int row = 15; row >= 0; --row) {
            storeRow(window, offset, rowPixels(glyph[row], fgBytes, bgBytes));
            offset -= ScreenWidth;
        }
    } else {
        for (int row = 15; row >= 0; --row) {
            const uint16_t line = static_cast<uint16_t>(bottomLine - (15 - row));
            const uint32_t rowLeft = uint32_t{line} * ScreenWidth + left;
            const uint32_t rowBank = rowLeft >> 16;
            // R + 8, not R + 7: a row ending on a bank's last byte goes pixel by pixel.
            if (((rowLeft + 8) >> 16) == rowBank) {
                if (static_cast<uint8_t>(rowBank) != displayState.currentBank) selectWriteBank(static_cast<uint16_t>(rowBank));
                storeRow(pc::videoWindow(), rowLeft & 0xFFFF, rowPixels(glyph[row], fgBytes, bgBytes));
            } else {
                const uint8_t bits = glyph[row];
                for (int c = 0; c < 8; ++c) {
                    const uint8_t colour = (bits & (0x80 >> c)) ? foreground : background;
                    putPixel(static_cast<uint16_t>(left + c), line, colour);
                }
            }
        }
    }
    pc::enableInterrupts();
}

void drawText(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, std::string_view text) {
    // A stored string holds at most 255 characters.
    const size_t length = text.size() < 255 ? text.size() : 255;
    for (size_t i = 0; i < length; ++i) {
        drawGlyph(static_cast<uint16_t>(x + 8 * i), y, foreground, background,
                  static_cast<uint8_t>(text[i]));
    }
}

} // namespace kt
