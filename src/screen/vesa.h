// VESA mode 101h through the banked window, the palette and its conventions.
#pragma once
#include <cstdint>


namespace kt {

constexpr uint16_t ScreenWidth = 640;
constexpr uint16_t ScreenHeight = 480;

bool detectVesa();
void setVesaMode(uint16_t mode);
void enterGraphicsMode();
void setMode13();
void selectWriteBank(uint16_t bank);
void selectReadBank(uint16_t bank);
void putPixel(uint16_t x, uint16_t y, uint8_t colour);
uint8_t getPixel(uint16_t x, uint16_t y);
void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void blackenPalette();
void restoreUiColours();
void blankTextColours();
void waitVerticalRetrace();

// Bytes per line of the mode last set: 640 in mode 101h, 320 in mode 13h.
uint16_t lineLength();

// Bytes one bank spans. A bank must start where the window can be placed and
// fit in the 64 KB window: 64 KB when the granularity divides 64 KB, else the
// whole granules that fit (48 KB for 24 KB). Mode 13h has one bank of 64 KB.
extern uint32_t bankBytes;
inline uint32_t bankOf(uint32_t address) {
    return bankBytes == 65536 ? address >> 16 : address / bankBytes;
}
inline uint32_t bankOffsetOf(uint32_t address) {
    return bankBytes == 65536 ? address & 0xFFFF : address % bankBytes;
}

} // namespace kt
