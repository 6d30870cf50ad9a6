// Program entry and start-up.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/memory.h"

namespace kt {

void programEntry();
void startUp();
void parseSwitches();
bool matchSwitch(std::string_view word);
// One 30000-byte buffer of conventional memory, or fatal error 2.
void allocateBuffer(pc::FarPtr& address, uint8_t*& view);

} // namespace kt
