/*
 * Holds the pointer's position, its limits and the buttons, written by the host's calls and read
 * by the program's. Each host change raises stateGeneration and a status call copies it to
 * seenGeneration; equal numbers mean nothing new, which lets the host sleep in a poll. The
 * program's own moves raise no generation.
 */
#include "pc/mouse.h"

#include <algorithm>

#include "pc/host.h"

namespace pc {

namespace {

bool installed = true;
int minX = 0, maxX = 639, minY = 0, maxY = 479;
int x = 320, y = 240;
uint16_t buttons = 0;
uint32_t stateGeneration = 0, seenGeneration = 0;

void clampPosition() {
    x = std::clamp(x, minX, maxX);
    y = std::clamp(y, minY, maxY);
}

} // namespace

bool mouseReset() {
    if (!installed) return false;
    // The buttons stay as the host last reported them.
    minX = 0, maxX = 639, minY = 0, maxY = 479;
    x = 320, y = 240;
    return true;
}

MouseStatus mouseStatus() {
    if (!installed) return MouseStatus{};
    // The poll may bring in a new state, so the generation and the position are read after it.
    host::inputPoll(stateGeneration == seenGeneration);
    seenGeneration = stateGeneration;
    return MouseStatus{buttons, uint16_t(x), uint16_t(y)};
}

void mouseSetPosition(uint16_t newX, uint16_t newY) {
    if (!installed) return;
    x = newX, y = newY;
    clampPosition();
}

// The driver swaps limits given the wrong way round.
void mouseSetHorizontalLimits(uint16_t minimum, uint16_t maximum) {
    if (!installed) return;
    minX = std::min(minimum, maximum), maxX = std::max(minimum, maximum);
    clampPosition();
}

void mouseSetVerticalLimits(uint16_t minimum, uint16_t maximum) {
    if (!installed) return;
    minY = std::min(minimum, maximum), maxY = std::max(minimum, maximum);
    clampPosition();
}

void setMouseInstalled(bool isInstalled) {
    installed = isInstalled;
    minX = 0, maxX = 639, minY = 0, maxY = 479;
    x = 320, y = 240;
    buttons = 0;
    seenGeneration = stateGeneration;
}

bool mouseInstalled() { return installed; }

void hostMouseMoved(int newX, int newY) {
    x = newX, y = newY;
    clampPosition();
    ++stateGeneration;
}

void hostMouseButtons(uint16_t newButtons) {
    // Keeps bits 0 and 1 only: 7 is stored as 3.
    buttons = newButtons & 3u;
    ++stateGeneration;
}

bool mouseStateSeen() { return stateGeneration == seenGeneration; }

} // namespace pc
