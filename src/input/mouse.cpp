// The program's interface to the mouse driver (int 33h functions 0, 3, 4, 7, 8).
// Without a driver every query answers false or 0 and nothing reaches it.
#include "input/mouse.h"

#include "common/state.h"
#include "pc/mouse.h"

namespace kt {

bool mousePresent = false;

bool mouseReset() { return pc::mouseReset(); }

bool mouseLeftDown() { return mousePresent && (pc::mouseStatus().buttons & 1) != 0; }

bool mouseRightDown() { return mousePresent && (pc::mouseStatus().buttons & 2) != 0; }

uint16_t mouseGetX() { return mousePresent ? pc::mouseStatus().x : 0; }

uint16_t mouseGetY() { return mousePresent ? pc::mouseStatus().y : 0; }

void mouseSetPosition(uint16_t x, uint16_t y) {
    if (mousePresent) pc::mouseSetPosition(x, y);
}

void mouseSetLimits(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    if (!mousePresent) return;
    pc::mouseSetHorizontalLimits(x1, x2);
    pc::mouseSetVerticalLimits(y1, y2);
}

} // namespace kt
