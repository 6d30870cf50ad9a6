// The back-history of pages left.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

constexpr int HistorySize = 20;

struct HistoryEntry {
    std::string name;  // at most 12 characters
    uint16_t page = 0;
    uint8_t link = 0;
};

extern HistoryEntry history[HistorySize + 1];  // 1..20
extern uint8_t historyDepth;

void pushHistory(const std::string& name, uint16_t page, uint8_t link);
// Into Target-style values: name, page, link widened to 16 bits.
void popHistory(std::string& name, uint16_t& page, uint16_t& link);

} // namespace kt
