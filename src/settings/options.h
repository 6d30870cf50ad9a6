// The options screen.
#pragma once

namespace kt {

// True when a search was started from it.
bool runOptionsScreen();

} // namespace kt
