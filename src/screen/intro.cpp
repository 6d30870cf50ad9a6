// The intro's particles. Not animated yet.
#include "screen/intro.h"

namespace kt {

void runIntroEffect(uint8_t, bool, uint16_t) {}

} // namespace kt
