// Keyboard and mouse merged into one stream of key events.
#pragma once
#include <cstdint>

namespace kt {

struct KeyEvent {
    uint8_t character = 0;  // 0: an extended key
    uint8_t extended = 0;   // its scan code
};

KeyEvent waitInput();
bool buttonAt(bool rightButton, KeyEvent& event);
bool hoverLink();
bool keyOrButtonPressed();
void textBrightnessDown();
void textBrightnessUp();

} // namespace kt
