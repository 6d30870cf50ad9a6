// The software mouse pointer, the eight screen buttons and the exit box.
#pragma once
#include <cstdint>

namespace kt {

constexpr int ButtonCount = 8;
// Buttons 1..8; element 0 unused.
extern bool buttonPressed[ButtonCount + 1];
extern uint8_t currentPointerShape;  // 1..5
extern uint16_t pointerX;
extern uint16_t pointerY;

void showPointer();
void hidePointer();
void setPointerShape(uint8_t shape);
void refreshPointer();
void drawButton(int button, bool pressed);
bool confirmExit();

} // namespace kt
