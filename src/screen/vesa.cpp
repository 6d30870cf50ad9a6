// VESA mode 101h through the banked window, the palette and its conventions.
#include "screen/vesa.h"

#include "common/state.h"
#include "pc/video.h"

namespace kt {

// Sets the video modes and turns screen positions into a bank and an offset in the window. A mode
// set fixes the bank size and line length that later calls use; putPixel and getPixel work out the
// bank from x and y and move the window only when displayState.currentBank differs. Palette
// changes all go through setPaletteEntry.
DisplayState displayState;
uint32_t bankBytes = 65536;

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
uint16_t granulesPerBank = 1;

// A granularity of 0 would divide by zero and one above the 64 KB window
// leaves no bank that fits; both are taken as 64 KB, as the card takes 0.
void setBankSpan(uint8_t granularityKb) {
    const uint32_t granularity = granularityKb == 0 || granularityKb > 64 ? 64 : granularityKb;
    // Granules of 4 KB give 16 to a bank and 65536 bytes, so windowPositionOf(3) is 48.
    granulesPerBank = static_cast<uint16_t>(64 / granularity);
    bankBytes = granulesPerBank * granularity * 1024;
}

uint16_t windowPositionOf(uint16_t bank) {
    return static_cast<uint16_t>(bank * granulesPerBank);
}

} // namespace

bool detectVesa() {
    // 0x4F is the VBE status of a supported call that succeeded.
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
    setBankSpan(displayState.windowGranularityKb);
    currentLineLength = ScreenWidth;
}

void enterGraphicsMode() {
    setVesaMode(0x101);
}

void setMode13() {
    pc::biosSetMode(0x13);
    currentLineLength = 320;
    // 64000 bytes from the window's start: bank 0 is all there is.
    bankBytes = 65536;
    granulesPerBank = 1;
}

uint16_t lineLength() {
    return currentLineLength;
}

void selectWriteBank(uint16_t bank) {
    pc::vbeSetWindow(displayState.vesaWriteWindow, windowPositionOf(bank));
    // Whatever moves the window has to record it here, since putPixel and getPixel compare against
    // it.
    displayState.currentBank = static_cast<uint8_t>(bank);
}

void selectReadBank(uint16_t bank) {
    pc::vbeSetWindow(displayState.vesaReadWindow, windowPositionOf(bank));
    displayState.currentBank = static_cast<uint8_t>(bank);
}

void putPixel(uint16_t x, uint16_t y, uint8_t colour) {
    const uint32_t address = uint32_t{y} * ScreenWidth + x;
    const uint8_t bank = static_cast<uint8_t>(bankOf(address));
    if (bank != displayState.currentBank) selectWriteBank(bank);
    pc::videoWindow()[bankOffsetOf(address)] = colour;
}

uint8_t getPixel(uint16_t x, uint16_t y) {
    const uint32_t address = uint32_t{y} * ScreenWidth + x;
    const uint8_t bank = static_cast<uint8_t>(bankOf(address));
    if (bank != displayState.currentBank) selectReadBank(bank);
    return pc::videoWindow()[bankOffsetOf(address)];
}

void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc::portOut(PortDacWriteIndex, index);
    // The DAC holds 6 bits a component, so 255 becomes 63 and 180 becomes 45; the writes must come
    // as red, green, blue.
    pc::portOut(PortDacData, red >> 2);
    pc::portOut(PortDacData, green >> 2);
    pc::portOut(PortDacData, blue >> 2);
}

void blackenPalette() {
    for (int i = 0; i < 256; ++i) setPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

// Needed again after showFullScreenPicture, whose palette replaces all 256 entries; drawPictureAt
// starts at 110 and leaves these ten alone.
void restoreUiColours() {
    for (int i = 0; i < 10; ++i) {
        const RgbColour& c = UiColourTable[i];
        setPaletteEntry(static_cast<uint8_t>(100 + i), c.red, c.green, c.blue);
    }
}

void blankTextColours() {
    // Stops short of 108 and 109, the pointer's fill and outline.
    for (int i = 100; i <= 107; ++i) setPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

void waitVerticalRetrace() {
    // A retrace already under way is let pass first, so the function returns at the start of the
    // next one.
    while ((pc::portIn(PortInputStatus1) & RetraceBit) != 0) {
    }
    while ((pc::portIn(PortInputStatus1) & RetraceBit) == 0) {
    }
}

} // namespace kt
