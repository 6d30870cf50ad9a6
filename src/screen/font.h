// The program's 8x16 font and text drawing.
#pragma once
#include <cstdint>
#include <string_view>

namespace kt {

// 256 glyphs of 32 bytes; only the first 16 bytes of each are drawn.
extern const uint8_t FontGlyphs[256][32];

void drawGlyph(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, uint8_t character);
void drawText(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, std::string_view text);

} // namespace kt
