// The pointer, the screen buttons and the exit box. Not drawn yet; the exit
// is always confirmed.
#include "screen/pointer.h"

namespace kt {

bool buttonPressed[ButtonCount + 1] = {};
uint8_t currentPointerShape = 0;
uint16_t pointerX = 0;
uint16_t pointerY = 0;

void showPointer() {}
void hidePointer() {}
void setPointerShape(uint8_t shape) { currentPointerShape = shape; }
void refreshPointer() {}
void drawButton(int, bool) {}
bool confirmExit() { return true; }

} // namespace kt
