// The two simulated system-error screens.
#include "jokes/jokes.h"

#include "pc/console.h"
#include "pc/video.h"

namespace kt {

// Bytes of the program's code page: ú = A3h, á = A0h.
const char* const TitleBanner = "KORVENTA #11 - magyar lemez\xa3js\xa0g, 11. sz\xa0m";

// é = 82h, ó = A2h, ő = 93h.
static const char* const ExitMessageLine =
    "WinErr: 815 Nincs el\x82g mem\xa2ria! Csak 50.352.962 byte \x82rhet\x93 el... ;)";

void showFakeWindowsFault() {}

void showExitMessage() {
    pc::biosSetMode(3);
    pc::textColor(7);
    pc::textBackground(0);
    pc::consoleWriteLine(TitleBanner);
    pc::consoleWriteLine("");
    pc::consoleWriteLine(ExitMessageLine);
}

} // namespace kt
