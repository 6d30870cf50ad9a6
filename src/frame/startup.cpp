// Placeholder until start-up lands.
#include "frame/startup.h"
#include "pc/console.h"
#include "pc/machine.h"

namespace kt {
void programEntry() {
    pc::consoleWriteLine("KT11: the reader is not built yet.");
    pc::endProgram(1);
}
} // namespace kt
