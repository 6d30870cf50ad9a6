// The viewer's commands: the key table, the page moves, the prompts and the
// ten bookmarks.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

constexpr int BookmarkCount = 10;

// Stored as 77 bytes in the settings file, slots 0..9 in order.
struct BookmarkSlot {
    std::string name;   // at most 12 characters; empty: the slot is unused
    std::string label;  // at most 60 characters: headerText when it was set
    uint16_t page = 0;
    uint8_t link = 0;
};

extern BookmarkSlot bookmarks[BookmarkCount];

// The page-number prompt's text, 60 characters in the program's code page.
extern const char* const PagePromptText;

// Takes events until a command sets result (with page and link for it) or
// has moved the position in the open article (result stays empty: redraw).
void runCommandLoop(std::string& result, uint16_t& page, uint16_t& link);

void openHelp(std::string& result, uint16_t& page, uint16_t& link);
void openMusicList(std::string& result, uint16_t& page, uint16_t& link);

} // namespace kt
