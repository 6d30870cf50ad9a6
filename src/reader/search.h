// The full-text search over the issue's articles.
#pragma once
#include <string>

namespace kt {

extern std::string lastSearchText;  // at most 255 characters

// Writes SEARCH.TXT with a link for every page that holds the text.
void searchIssue(const std::string& text);

} // namespace kt
