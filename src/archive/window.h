// The article window over the open article (its state is in common/state.h).
#pragma once
#include <cstdint>
#include <string>

#include "common/state.h"

namespace kt {

// Moving through the open article. currentByte is 0 outside positions
// 1..size, so no reader interprets a byte beyond the article. Inline: the
// page drawer and the search take them for every byte.
inline int32_t articleSize() {
    if (openArticle < 1 || openArticle > EntryCount) return 0;
    return ArchiveDirectory[openArticle].size;
}

inline uint8_t currentByte() {
    if (articlePosition < 1 || articlePosition > articleSize()) return 0;
    if (windowIndex < 1 || windowIndex > static_cast<int32_t>(WindowSize)) return 0;
    return articleBuffer[windowIndex - 1];
}

// Refills the window when windowIndex has left 1..30000.
void adjustWindow();

inline void stepForward() {
    ++articlePosition;
    ++windowIndex;
    if (windowIndex < 1 || windowIndex > static_cast<int32_t>(WindowSize)) adjustWindow();
}

inline void stepBack() {
    --articlePosition;
    --windowIndex;
    if (windowIndex < 1 || windowIndex > static_cast<int32_t>(WindowSize)) adjustWindow();
}

std::string openArticleName();
// The position at the body start, with the window refilled there.
void moveToBodyStart();

} // namespace kt
