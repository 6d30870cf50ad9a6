// The ways the program ends other than its normal shutdown: a fatal start-up
// error, a failed access to the data file. Every module may call them.
#pragma once
#include <cstdint>

#include "pc/dos.h"

namespace kt {

// Prints the code's line on the text screen and ends with the code.
[[noreturn]] void fatalError(uint8_t code);
// The line that fatalError prints for a code (empty for a code without one),
// in the program's code page.
const char* fatalErrorText(uint8_t code);

// A failed access to the data file ends the program with the DOS error.
void checkDataFile(pc::DosError error);

} // namespace kt
