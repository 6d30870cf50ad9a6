// A Microsoft-compatible mouse driver (int 33h), in driver coordinates:
// pixels of the 640x480 screen, kept within the limits last set.
#pragma once
#include <cstdint>

namespace pc {

struct MouseStatus {
    uint16_t buttons = 0;  // bit 0 left, bit 1 right
    uint16_t x = 0;
    uint16_t y = 0;
};

// Function 0: resets the driver; false when no driver is installed (KT11_MOUSE=0).
// The reset centres the pointer and sets the limits to the whole screen.
bool mouseReset();
// Function 3. A poll: when nothing changed the host may sleep about a millisecond.
MouseStatus mouseStatus();
// Function 4.
void mouseSetPosition(uint16_t x, uint16_t y);
// Functions 7 and 8.
void mouseSetHorizontalLimits(uint16_t minimum, uint16_t maximum);
void mouseSetVerticalLimits(uint16_t minimum, uint16_t maximum);

// --- host side ---
void setMouseInstalled(bool installed);
// A new state from the host; the position is clamped to the limits.
void hostMouseMoved(int x, int y);
void hostMouseButtons(uint16_t buttons);
bool mouseInstalled();
// True once a status call has seen the host's last change.
bool mouseStateSeen();

} // namespace pc
