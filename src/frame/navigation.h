// The loop over one Target at a time.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

extern std::string Target;
extern std::string nextTarget;
extern uint16_t targetPage;
extern uint16_t targetLink;

void runNavigationLoop();

} // namespace kt
