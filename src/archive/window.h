// The article window over the open article (its state is in common/state.h).
#pragma once
#include <cstdint>
#include <string>

namespace kt {

// Moving through the open article. currentByte is 0 outside positions
// 1..size, so no reader interprets a byte beyond the article.
int32_t articleSize();
std::string openArticleName();
uint8_t currentByte();
// Refills the window when windowIndex has left 1..30000.
void adjustWindow();
void stepForward();
void stepBack();
// The position at the body start, with the window refilled there.
void moveToBodyStart();

} // namespace kt
