// The full-text search. For now it only remembers the text; SEARCH.TXT keeps
// what the issue holds.
#include "reader/search.h"

namespace kt {

std::string lastSearchText;

void searchIssue(const std::string& text) { lastSearchText = text.substr(0, 255); }

} // namespace kt
