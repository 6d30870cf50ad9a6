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
extern bool pointerVisible;

// A 16x16 picture, row by row: 0 is transparent, any other byte the colour.
struct PointerShape {
    uint8_t pixels[16][16];
};
// Shapes 1..5; element 0 is empty.
extern const PointerShape PointerShapes[6];

// Rectangle of a screen button; a point is inside when x1 < x <= x2 and y1 < y <= y2.
struct ScreenButton {
    int16_t x1, y1, x2, y2;
};
extern const ScreenButton ScreenButtons[ButtonCount + 1];

void showPointer();
void hidePointer();
void setPointerShape(uint8_t shape);
void refreshPointer();
void drawButton(int button, bool pressed);
bool confirmExit();

} // namespace kt
