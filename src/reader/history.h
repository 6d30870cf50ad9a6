// The back-history of pages left.
#pragma once
#include <cstdint>
#include <string>


namespace kt {

void pushHistory(const std::string& name, uint16_t page, uint8_t link);
// Into Target-style values: name, page, link widened to 16 bits.
void popHistory(std::string& name, uint16_t& page, uint16_t& link);

} // namespace kt
