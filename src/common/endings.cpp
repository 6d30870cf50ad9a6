// Fatal errors and the end on a failed data-file access.
#include "common/endings.h"

#include "archive/xms.h"
#include "common/state.h"
#include "pc/console.h"
#include "pc/machine.h"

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

void checkDataFile(pc::DosError error) {
    if (error != pc::DosOk) pc::endProgram(error);
}

} // namespace kt
