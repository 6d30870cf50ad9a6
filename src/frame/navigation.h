// The loop over one Target at a time.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

void runNavigationLoop();

} // namespace kt
