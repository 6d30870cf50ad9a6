// Program entry, start-up and shutdown.
#pragma once
#include <cstdint>
#include <string_view>
#include "pc/dos.h"
#include "pc/memory.h"

namespace kt {

extern bool xmsAllowed;
extern bool LowMemoryMode;
extern bool mousePresent;
extern pc::FileHandle dataFile;
extern uint16_t savedDataFileAttributes;

// The two 30000-byte buffers in conventional memory, and their host views.
extern pc::FarPtr transferBufferAddress;
extern uint8_t* TransferBuffer;
extern pc::FarPtr articleBufferAddress;
extern uint8_t* articleBuffer;

extern const char* const DataFileName;  // "KT#11.DAT"

void programEntry();
void startUp();
void parseSwitches();
bool matchSwitch(std::string_view word);
[[noreturn]] void fatalError(uint8_t code);
// One 30000-byte buffer of conventional memory, or fatal error 2.
void allocateBuffer(pc::FarPtr& address, uint8_t*& view);
// The line that fatalError prints for a code (empty for a code without one),
// in the program's code page.
const char* fatalErrorText(uint8_t code);
[[noreturn]] void shutDown();

// A failed access to the data file ends the program with the DOS error.
void checkDataFile(pc::DosError error);

} // namespace kt
