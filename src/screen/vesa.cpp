// VESA mode 101h through the banked window, the palette and its conventions.
#include "screen/vesa.h"

#include "pc/video.h"

namespace kt {

DisplayState displayState;

RgbColour UiColourTable[10] = {
    {180, 180, 180}, {90, 180, 200}, {30, 30, 120}, {250, 0, 0},   {0, 250, 0},
    {0, 0, 250},     {250, 250, 0},  {90, 180, 200}, {255, 255, 255}, {0, 0, 0},
};

namespace {

constexpr uint16_t PortDacWriteIndex = 0x3C8;
constexpr uint16_t PortDacData = 0x3C9;
constexpr uint16_t PortInputStatus1 = 0x3DA;
constexpr uint8_t RetraceBit = 0x08;

uint8_t controllerInfo[512];
uint16_t currentLineLength = ScreenWidth;

// A granularity of 0 would divide by zero, and one that does not divide 64 KB
// would put banks at the wrong place; both are taken as 64 KB.
uint16_t windowPositionOf(uint16_t bank) {
    uint8_t granularity = displayState.windowGranularityKb;
    if (granularity == 0 || 64 % granularity != 0) granularity = 64;
    return static_cast<uint16_t>(bank * 64u / granularity);
}

} // namespace

bool detectVesa() {
    return pc::vbeControllerInfo(controllerInfo) == 0x4F;
}

void setVesaMode(uint16_t mode) {
    pc::vbeSetMode(mode);
    uint8_t info[256] = {};
    pc::vbeModeInfo(mode, info);
    const uint8_t attributes = info[2];
    // The masks take in more than the readable/writable bits; kept as they are.
    displayState.vesaReadWindow = (attributes & 0x0A) != 0 ? 0 : 1;
    displayState.vesaWriteWindow = (attributes & 0x64) != 0 ? 0 : 1;
    displayState.windowGranularityKb = info[4];
    currentLineLength = ScreenWidth;
}

void enterGraphicsMode() {
    setVesaMode(0x101);
}

void setMode13() {
    pc::biosSetMode(0x13);
    currentLineLength = 320;
}

uint16_t lineLength() {
    return currentLineLength;
}

void selectWriteBank(uint16_t bank) {
    pc::vbeSetWindow(displayState.vesaWriteWindow, windowPositionOf(bank));
    displayState.currentBank = static_cast<uint8_t>(bank);
}

void selectReadBank(uint16_t bank) {
    pc::vbeSetWindow(displayState.vesaReadWindow, windowPositionOf(bank));
    displayState.currentBank = static_cast<uint8_t>(bank);
}

void putPixel(uint16_t x, uint16_t y, uint8_t colour) {
    const uint32_t address = uint32_t{y} * ScreenWidth + x;
    const uint8_t bank = static_cast<uint8_t>(address >> 16);
    if (bank != displayState.currentBank) selectWriteBank(bank);
    pc::videoWindow()[address & 0xFFFF] = colour;
}

uint8_t getPixel(uint16_t x, uint16_t y) {
    const uint32_t address = uint32_t{y} * ScreenWidth + x;
    const uint8_t bank = static_cast<uint8_t>(address >> 16);
    if (bank != displayState.currentBank) selectReadBank(bank);
    return pc::videoWindow()[address & 0xFFFF];
}

void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc::portOut(PortDacWriteIndex, index);
    pc::portOut(PortDacData, red >> 2);
    pc::portOut(PortDacData, green >> 2);
    pc::portOut(PortDacData, blue >> 2);
}

void blackenPalette() {
    for (int i = 0; i < 256; ++i) setPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

void restoreUiColours() {
    for (int i = 0; i < 10; ++i) {
        const RgbColour& c = UiColourTable[i];
        setPaletteEntry(static_cast<uint8_t>(100 + i), c.red, c.green, c.blue);
    }
}

void blankTextColours() {
    for (int i = 100; i <= 107; ++i) setPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

void waitVerticalRetrace() {
    while ((pc::portIn(PortInputStatus1) & RetraceBit) != 0) {
    }
    while ((pc::portIn(PortInputStatus1) & RetraceBit) == 0) {
    }
}

} // namespace kt
