// The page viewer: the open article's pages, page drawing and the records of
// the page shown (the shared ones are in common/state.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

extern uint8_t textColour;
extern int16_t highlightCountdown;

// Set by the commands when they moved back to an earlier page.
extern bool backFlag;
// The line at which the drawing of the page shown stopped: 18 for a full
// page, less on a short last page (the commands count back from it).
extern uint8_t pageEndLine;

// Returns the next Target; page and link are in-out.
std::string viewArticle(std::string_view name, uint16_t& page, uint16_t& link);
void drawHeader(std::string_view text, bool draw);
void drawPageIndicator();
bool searchHitAt(int32_t index);
void drawPage();

} // namespace kt
