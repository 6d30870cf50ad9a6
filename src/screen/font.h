// The program's 8x16 font and text drawing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kt {

// 256 glyphs of 32 bytes; only the first 16 bytes of each are drawn.
extern const uint8_t FontGlyphs[256][32];

void drawGlyph(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, uint8_t character);
// count cells from x rightwards, cell i in colours[i]: the same bytes and
// window moves as drawGlyph cell by cell.
void drawGlyphRun(uint16_t x, uint16_t y, uint8_t background, const uint8_t* characters, const uint8_t* colours,
                  size_t count);
// The same with every cell in foreground.
void drawGlyphRunInColour(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background,
                          const uint8_t* characters, size_t count);
void drawText(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, std::string_view text);

// Tests: runs draw four cells at a time where the processor has AVX2; off,
// they take the path of every other processor, so both can be compared.
bool quadStoresAvailable();
void useQuadStores(bool on);

} // namespace kt
