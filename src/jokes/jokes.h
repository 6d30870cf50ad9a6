// The two simulated system-error screens.
#pragma once
#include <string_view>

namespace kt {

extern const char* const TitleBanner;

void showFakeWindowsFault();
void showExitMessage();

} // namespace kt
