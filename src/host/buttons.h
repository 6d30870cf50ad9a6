// Mouse button states on their way to the program, for the window and the
// browser hosts. A quick tap brings its press and release in one batch of
// events; the program polls the driver, so each state is handed on only once
// the one before was seen, and a press stays down long enough for a wait
// loop's button test (it reads the position first) to see it.
#pragma once
#include <cstdint>

namespace host {

void queueButtons(uint16_t state);
// Hands on the next state when its time has come; true when it did.
bool feedButtons();
bool buttonsWaiting();
// When the press of a quick tap, held back, may give way to its release
// (pc::NoDeadline when nothing waits).
uint64_t heldTapDeadline();
// Nothing waiting, nothing shown: a new window or page.
void resetButtons();

} // namespace host
