// The video card: a VESA BIOS with 1 MB of video memory seen through a 64 KB
// window at A000h, the video BIOS modes 03h and 13h, the VGA DAC and the
// input status register.
#pragma once
#include <cstdint>

namespace pc {

constexpr uint32_t VideoMemoryBytes = 1024 * 1024;
constexpr uint32_t WindowBytes = 64 * 1024;

enum class VideoMode : uint8_t { Text3, Mode13, Vesa101 };

// int 10h AX=4F00h into a 512-byte buffer; the result is AL (4Fh when a VESA
// BIOS answers, unchanged 00h when none does).
uint8_t vbeControllerInfo(uint8_t* buffer512);
// AX=4F02h; bit 15 of mode clear: video memory is cleared. Returns AX.
uint16_t vbeSetMode(uint16_t mode);
// AX=4F01h into a 256-byte buffer (the VBE mode-information block). Returns AX.
uint16_t vbeModeInfo(uint16_t mode, uint8_t* buffer256);
// AX=4F05h BH=0: moves window (0 = A, 1 = B) to position (granularity units).
uint16_t vbeSetWindow(uint8_t window, uint16_t position);

// int 10h AH=00h: mode 03h or 13h; the screen is cleared.
void biosSetMode(uint8_t mode);

VideoMode videoMode();

// The 64 KB at A000h: reads and writes land at the window's position in video
// memory. The pointer is good until the window moves (take it again after
// vbeSetWindow or a mode set); a window position past the end of video
// memory shows a scratch area that nothing displays.
// Inline: the glyph and picture drawers take it for every cell and run.
extern uint8_t* windowView;
inline uint8_t* videoWindow() { return windowView; }

// Port I/O: 3C7h/3C8h/3C9h (DAC), 3DAh (input status 1; bit 3 = retrace,
// following the clock at 70 frames a second). Reading 3DAh is a poll.
void portOut(uint16_t port, uint8_t value);
uint8_t portIn(uint16_t port);

// --- for hosts and tests ---
const uint8_t* videoMemory();          // the 1 MB
uint8_t dacComponent(uint8_t index, int component); // 6-bit value, component 0..2
uint32_t windowMoves();                // calls of vbeSetWindow since the last reset
void resetWindowMoves();
uint32_t windowPosition(uint8_t window); // in bytes
void setVesaPresent(bool present);     // KT11_VESA
void setWindowGranularityKb(uint8_t kb); // reported by 4F01h (default 64)
void setWindowAAttributes(uint8_t attributes); // reported by 4F01h (default 07h)
// Bumped whenever video memory, the mode or the DAC may have changed.
uint32_t videoGeneration();
void markVideoChanged();
// The rows of the shown picture (graphics modes) that differ from what the
// last call saw, found by comparing only the banks the window showed since
// then; all of them after a mode set. palette: the DAC was written since.
struct ChangedRows {
    int first = 0, last = -1;  // none when last < first
    bool palette = false;
};
ChangedRows takeChangedRows();
// Back to the start state: text mode, memory cleared, default palette and card.
void resetVideo();

} // namespace pc
