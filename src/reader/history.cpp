// The back-history of pages left: 20 entries, the oldest dropped when full.
#include "common/state.h"
#include "reader/history.h"

#include <algorithm>

namespace kt {

HistoryEntry history[HistorySize + 1];
uint8_t historyDepth = 0;

void pushHistory(const std::string& name, uint16_t page, uint8_t link) {
    if (historyDepth < HistorySize) {
        ++historyDepth;
    } else {
        std::move(&history[2], &history[HistorySize + 1], &history[1]);
    }
    history[historyDepth] = HistoryEntry{name.substr(0, 12), page, link};
}

void popHistory(std::string& name, uint16_t& page, uint16_t& link) {
    // Callers pop only after a push; an empty history leaves the values as
    // they are rather than reading below the stack.
    if (historyDepth == 0) return;
    const HistoryEntry& top = history[historyDepth];
    name = top.name;
    page = top.page;
    link = top.link;
    --historyDepth;
}

} // namespace kt
