// The viewer's commands: the key table, the page moves, the prompts and the
// ten bookmarks.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

// The page-number prompt's text, 60 characters in the program's code page.
extern const char* const PagePromptText;

// Takes events until a command sets result (with page and link for it) or
// has moved the position in the open article (result stays empty: redraw).
void runCommandLoop(std::string& result, uint16_t& page, uint16_t& link);

void openHelp(std::string& result, uint16_t& page, uint16_t& link);
void openMusicList(std::string& result, uint16_t& page, uint16_t& link);

} // namespace kt
