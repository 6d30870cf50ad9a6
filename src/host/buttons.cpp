// The queue of button states, handed on one at a time on the PC's clock
// (which may be virtual).
#include "host/buttons.h"

#include <deque>

#include "pc/idle.h"
#include "pc/mouse.h"
#include "pc/timer.h"

namespace host {

namespace {

std::deque<uint16_t> buttonStates;
uint16_t shownButtons = 0;
uint64_t shownSince = 0;
constexpr uint64_t PressHoldMicros = 30000;

} // namespace

void queueButtons(uint16_t state) { buttonStates.push_back(state); }

bool feedButtons() {
    if (buttonStates.empty() || !pc::mouseStateSeen()) return false;
    const uint16_t next = buttonStates.front();
    const bool releases = (shownButtons & ~next) != 0;
    if (releases && pc::clockMicros() - shownSince < PressHoldMicros) return false;
    buttonStates.pop_front();
    shownButtons = next;
    shownSince = pc::clockMicros();
    pc::hostMouseButtons(next);
    return true;
}

bool buttonsWaiting() { return !buttonStates.empty(); }

uint64_t heldTapDeadline() {
    if (buttonStates.empty()) return pc::NoDeadline;
    return shownSince + PressHoldMicros;
}

void resetButtons() {
    buttonStates.clear();
    shownButtons = 0;
}

} // namespace host
