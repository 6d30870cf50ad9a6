// The intro's drifting particles.
#pragma once
#include <cstdint>

namespace kt {

void runIntroEffect(uint8_t colour, bool freshParticles, uint16_t seconds);

} // namespace kt
