// Keys as the BIOS reports them: named keys, characters, scan codes.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/keyboard.h"

namespace host {

// Enter Esc Backspace Tab Space Up Down Left Right PgUp PgDn Home End
// Insert Delete F1..F10 Alt-0..Alt-9 Alt-A..Alt-Z (case-blind).
bool namedKey(std::string_view name, pc::BiosKey* key);

// A typed character, mapped to the program's code page; false when the page
// has no such character.
bool characterKey(char32_t character, pc::BiosKey* key);

// Set-1 scan code of the key that types this ASCII character on a US
// keyboard (0 when none does).
uint8_t scanOfAscii(char32_t character);

// Decodes one UTF-8 character from text at *pos; U+FFFD for a bad sequence.
char32_t nextUtf8(std::string_view text, size_t* pos);

} // namespace host
