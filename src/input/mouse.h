// The program's interface to the mouse driver.
#pragma once
#include <cstdint>

namespace kt {

bool mouseReset();
bool mouseLeftDown();
bool mouseRightDown();
uint16_t mouseGetX();
uint16_t mouseGetY();
void mouseSetPosition(uint16_t x, uint16_t y);
void mouseSetLimits(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);

} // namespace kt
