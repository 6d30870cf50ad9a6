// The window at A000h is a view straight into video memory at the window's
// position; 64 KB of scratch behind the 1 MB keep every position's view
// inside our own memory. A move is only a new base: text drawing moves the
// window at every bank boundary it crosses, so copying would cost more than
// the drawing.
#include "pc/video.h"

#include <algorithm>
#include <cstring>

#include "pc/host.h"
#include "pc/console.h"
#include "pc/idle.h"
#include "pc/timer.h"

namespace pc {

namespace {

// Video memory, then the scratch area that a window past the end shows.
uint8_t memory[VideoMemoryBytes + WindowBytes];
uint32_t windowBase = 0;           // what A000h shows, in bytes
uint32_t positions[2] = {0, 0};    // windows A and B, in bytes
uint32_t moves = 0;
uint32_t generation = 1;

VideoMode mode = VideoMode::Text3;
bool vesaPresent = true;
uint8_t granularityKb = 64;
uint8_t windowAAttributes = 0x07;

uint8_t dac[256][3];
uint8_t dacWriteIndex = 0, dacReadIndex = 0;
int dacWriteComponent = 0, dacReadComponent = 0;

// Frames at 70 a second; the retrace takes the first 7% of each.
constexpr uint64_t RetraceMicrosNumerator = 70;
constexpr uint64_t StatusReadStepMicros = 100;

// What the host last took for its picture: the banks the window showed
// since then are the only ones the program can have written.
uint8_t shownCopy[640 * 480];
uint32_t touchedBanks = 0;
bool wholeScreenChanged = true;
bool paletteChanged = true;

// The retrace state of the last status read on the real clock: a read in
// the same state sleeps until the state changes.
uint64_t lastRetracePhase = UINT64_MAX;

void placeWindow(uint32_t base) {
    windowBase = std::min(base, VideoMemoryBytes);
    windowView = memory + windowBase;
    touchedBanks |= 1u << (windowBase >> 16);
}

// Frames at 70 a second, each a retrace (its first 7%) and a display phase;
// the phases are counted from the clock's start.
uint64_t retracePhase(uint64_t us) {
    const uint64_t frame = us * RetraceMicrosNumerator / 1000000u;
    const bool retrace = (us * RetraceMicrosNumerator) % 1000000u < 70000u;
    return frame * 2 + (retrace ? 0 : 1);
}

uint64_t retracePhaseEnd(uint64_t phase) {
    const uint64_t frame = phase / 2;
    const uint64_t end = frame * 1000000u + (phase % 2 == 0 ? 70000u : 1000000u);
    return (end + RetraceMicrosNumerator - 1) / RetraceMicrosNumerator;
}

void loadDefaultPalette() {
    static const uint8_t ega[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    std::memset(dac, 0, sizeof dac);
    for (int i = 0; i < 16; ++i) std::memcpy(dac[i], ega[i], 3);
    for (int i = 0; i < 16; ++i) dac[16 + i][0] = dac[16 + i][1] = dac[16 + i][2] = uint8_t(i * 4 + i / 4);
}

void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }

} // namespace

uint8_t* windowView = memory;

uint8_t vbeControllerInfo(uint8_t* buffer512) {
    if (!vesaPresent || !host::displayAvailable()) return 0x00;
    std::memset(buffer512, 0, 512);
    std::memcpy(buffer512, "VESA", 4);
    put16(buffer512 + 4, 0x0200);
    put16(buffer512 + 18, uint16_t(VideoMemoryBytes / WindowBytes));  // in 64 KB blocks
    return 0x4F;
}

uint16_t vbeSetMode(uint16_t requested) {
    if (!vesaPresent || !host::displayAvailable()) return 0x4F02;
    if ((requested & 0x1FF) != 0x101) return 0x014F;
    flushConsoleMirror();
    mode = VideoMode::Vesa101;
    positions[0] = positions[1] = 0;
    placeWindow(0);
    wholeScreenChanged = true;
    if (!(requested & 0x8000)) {
        std::memset(memory, 0, sizeof memory);
    }
    markVideoChanged();
    return 0x004F;
}

uint16_t vbeModeInfo(uint16_t requested, uint8_t* buffer256) {
    if (!vesaPresent || !host::displayAvailable()) return 0x4F01;
    if ((requested & 0x1FF) != 0x101) return 0x014F;
    std::memset(buffer256, 0, 256);
    put16(buffer256 + 0, 0x009B);  // supported, colour, graphics, BIOS output
    buffer256[2] = windowAAttributes;
    buffer256[3] = 0;
    put16(buffer256 + 4, granularityKb);
    put16(buffer256 + 6, 64);
    put16(buffer256 + 8, 0xA000);
    put16(buffer256 + 16, 640);
    put16(buffer256 + 18, 640);
    put16(buffer256 + 20, 480);
    buffer256[22] = 8;   // character cell
    buffer256[23] = 16;
    buffer256[24] = 1;   // planes
    buffer256[25] = 8;   // bits per pixel
    buffer256[26] = 1;   // banks
    buffer256[27] = 4;   // packed pixel
    buffer256[29] = 2;   // image pages
    buffer256[30] = 1;
    return 0x004F;
}

uint16_t vbeSetWindow(uint8_t which, uint16_t position) {
    if (!vesaPresent || !host::displayAvailable()) return 0x4F05;
    ++moves;
    if (which > 1) return 0x014F;
    // A zero granularity would never move the window; take it as 64 KB.
    uint64_t unit = uint64_t(granularityKb ? granularityKb : 64) * 1024u;
    uint64_t bytes = std::min<uint64_t>(uint64_t(position) * unit, VideoMemoryBytes);
    positions[which] = uint32_t(bytes);
    // Both windows sit at A000h; the one moved last is the one seen there.
    placeWindow(uint32_t(bytes));
    markVideoChanged();
    return 0x004F;
}

void biosSetMode(uint8_t requested) {
    uint8_t m = requested & 0x7F;
    if (m != 0x03 && m != 0x13) return;
    flushConsoleMirror();
    mode = m == 0x03 ? VideoMode::Text3 : VideoMode::Mode13;
    positions[0] = positions[1] = 0;
    placeWindow(0);
    wholeScreenChanged = true;
    if (!(requested & 0x80)) {
        std::memset(memory, 0, sizeof memory);
    }
    loadDefaultPalette();
    if (m == 0x03) consoleModeReset();
    markVideoChanged();
}

VideoMode videoMode() { return mode; }



void portOut(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C7:
        dacReadIndex = value, dacReadComponent = 0;
        break;
    case 0x3C8:
        dacWriteIndex = value, dacWriteComponent = 0;
        break;
    case 0x3C9:
        dac[dacWriteIndex][dacWriteComponent] = value & 0x3F;
        if (++dacWriteComponent == 3) dacWriteComponent = 0, ++dacWriteIndex;
        paletteChanged = true;
        markVideoChanged();
        break;
    default:
        break;
    }
}

uint8_t portIn(uint16_t port) {
    switch (port) {
    case 0x3C8:
        return dacWriteIndex;
    case 0x3C9: {
        uint8_t v = dac[dacReadIndex][dacReadComponent];
        if (++dacReadComponent == 3) dacReadComponent = 0, ++dacReadIndex;
        return v;
    }
    case 0x3DA: {
        uint64_t us = clockMicros();
        // A status read is a poll: time moves on a little so that a retrace
        // wait ends, and in steps small enough that no retrace is skipped.
        if (virtualClockInUse()) {
            bool retrace = (us * RetraceMicrosNumerator) % 1000000u < 70000u;
            advanceVirtualClock(StatusReadStepMicros);
            return retrace ? 0x09 : 0x00;
        }
        // On the real clock a read in the state the last one saw is a wait
        // loop going round: the host sleeps until the state changes.
        host::pump();
        uint64_t phase = retracePhase(us);
        if (phase == lastRetracePhase) {
            host::sleepUntil(retracePhaseEnd(phase));
            phase = retracePhase(clockMicros());
        }
        lastRetracePhase = phase;
        clockAnswerHolds(retracePhaseEnd(phase));
        return phase % 2 == 0 ? 0x09 : 0x00;
    }
    default:
        return 0xFF;
    }
}

const uint8_t* videoMemory() { return memory; }

uint8_t dacComponent(uint8_t index, int component) {
    return component >= 0 && component < 3 ? dac[index][component] : 0;
}

uint32_t windowMoves() { return moves; }
void resetWindowMoves() { moves = 0; }
uint32_t windowPosition(uint8_t which) { return which < 2 ? positions[which] : 0; }
void setVesaPresent(bool present) { vesaPresent = present; }
void setWindowGranularityKb(uint8_t kb) { granularityKb = kb; }
void setWindowAAttributes(uint8_t attributes) { windowAAttributes = attributes; }
uint32_t videoGeneration() { return generation; }
void markVideoChanged() { ++generation; }

ChangedRows takeChangedRows() {
    ChangedRows rows;
    const bool vesa = mode == VideoMode::Vesa101;
    const uint32_t width = vesa ? 640 : 320, height = vesa ? 480 : 200;
    rows.palette = paletteChanged;
    paletteChanged = false;
    if (mode == VideoMode::Text3) {
        wholeScreenChanged = false;
        touchedBanks = 0;
        return rows;
    }
    // The bank shown now may be written at any time through the window.
    touchedBanks |= 1u << (windowBase >> 16);
    int first = int(height), last = -1;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t start = y * width;
        const uint32_t bankMask = 1u << (start >> 16) | 1u << ((start + width - 1) >> 16);
        if (!wholeScreenChanged && !(touchedBanks & bankMask)) continue;
        if (!wholeScreenChanged && std::memcmp(shownCopy + start, memory + start, width) == 0) continue;
        std::memcpy(shownCopy + start, memory + start, width);
        if (first > int(y)) first = int(y);
        last = int(y);
    }
    rows.first = first;
    rows.last = last;
    wholeScreenChanged = false;
    // The program may go on writing the bank it holds now.
    touchedBanks = 1u << (windowBase >> 16);
    return rows;
}

void resetVideo() {
    std::memset(memory, 0, sizeof memory);
    windowBase = 0;
    windowView = memory;
    positions[0] = positions[1] = 0;
    moves = 0;
    mode = VideoMode::Text3;
    vesaPresent = true;
    granularityKb = 64;
    windowAAttributes = 0x07;
    dacWriteIndex = dacReadIndex = 0;
    dacWriteComponent = dacReadComponent = 0;
    loadDefaultPalette();
    wholeScreenChanged = paletteChanged = true;
    touchedBanks = 0;
    lastRetracePhase = UINT64_MAX;
    markVideoChanged();
}

} // namespace pc
