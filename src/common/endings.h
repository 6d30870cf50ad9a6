// The ways the program ends other than its normal shutdown: a fatal start-up
// error, a failed access to a file. Every module may call them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos.h"

namespace kt {

// Prints the code's line on the text screen and ends with the code.
[[noreturn]] void fatalError(uint8_t code);
// The line that fatalError prints for a code (empty for a code without one),
// in the program's code page.
const char* fatalErrorText(uint8_t code);

// A failed file access ends the program with the DOS error, after one line on
// the text screen that names the file.
[[noreturn]] void fileFailure(pc::DosError error, std::string_view name, bool writing = false);
std::string fileFailureText(pc::DosError error, std::string_view name, bool writing);
// A failed access to the data file: fileFailure with its name.
void checkDataFile(pc::DosError error);

} // namespace kt
