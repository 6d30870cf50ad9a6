// The two simulated system-error screens.
#pragma once
#include <string_view>

namespace kt {

void showFakeWindowsFault();
void showExitMessage();

} // namespace kt
