// 256-colour PCX pictures decoded from the archive onto the screen.
#pragma once
#include <cstdint>
#include <string_view>

namespace kt {

extern uint8_t pictureHeader[128];
extern uint16_t pictureWidth;
extern uint16_t pictureHeight;

void showFullScreenPicture(std::string_view name);
void drawPictureAt(std::string_view name, uint16_t x, uint16_t y, bool withPalette);
void showPictureTarget(std::string_view name);

} // namespace kt
