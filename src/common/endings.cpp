// Fatal errors and the end on a failed file access.
#include "common/endings.h"

#include "archive/xms.h"
#include "common/state.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace kt {

// Program code page: é = 82h, ó = A2h, Ú = 97h, á = A0h, ö = 94h, É = 90h.
const char* fatalErrorText(uint8_t code) {
    switch (code) {
    case 1: return "Hiba a DAT file-ban!";
    case 2: return "HIBA: Nincs el\x82g mem\xa2ria! (\x97gy 250K kellene...)";
    case 3: return "HIBA: Hi\xa0nyzik a .DAT file!";
    case 5: return "HIBA: Nem tal\xa0ltam VESA SVGA-t (T\x94lts be egy drivert, pl. UNIVBE)";
    case 6: return "HIBA: Nincs el\x82g mem\xa2ria (500K kellene, vagy NOSOUND opci\xa2!)";
    case 99: return "EZ A R\x90SZ M\x90G NINCS BEFEJEZVE!";
    default: return "";
    }
}

void fatalError(uint8_t code) {
    const char* text = fatalErrorText(code);
    if (*text) pc::consoleWriteLine(text);
    if (!LowMemoryMode) freeXms();
    pc::endProgram(code);
}

// Program code page: ü = 81h, í = A1h, é = 82h.
std::string fileFailureText(pc::DosError error, std::string_view name, bool writing) {
    return std::string(writing ? "HIBA: Nem siker\x81lt ki\xa1rni a file-t: "
                               : "HIBA: Nem siker\x81lt el\x82rni a file-t: ") +
           std::string(name) + " (DOS hiba: " + std::to_string(int(error)) + ")";
}

// The line goes where the reader sees it: the graphics screen gives way to
// the text screen, and a line begun (the export's percentage) is ended.
void fileFailure(pc::DosError error, std::string_view name, bool writing) {
    if (pc::videoMode() != pc::VideoMode::Text3) pc::biosSetMode(3);
    if (pc::whereX() != 1) pc::consoleWriteLine("");
    pc::consoleWriteLine(fileFailureText(error, name, writing));
    pc::endProgram(error);
}

void checkDataFile(pc::DosError error) {
    if (error != pc::DosOk) fileFailure(error, DataFileName);
}

} // namespace kt
