// The settings file: bookmarks and text brightness.
#pragma once
#include <cstdint>

namespace kt {

extern uint8_t textBrightness;

void loadSettings();
void saveSettings();

} // namespace kt
