// The full-text search over the issue's articles.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

extern std::string lastSearchText;  // at most 255 characters

// Writes SEARCH.TXT with a link for every page that holds the text, updates
// its directory entry, sets highlightTerm, lastSearchText and headerText, and
// draws the progress counter over the page indicator.
void searchIssue(const std::string& text);

// Plain decimal, a minus sign for negatives.
std::string numberText(int32_t number);
// Decimal with leading zeros to three digits; "00" goes before anything below
// 10, negatives included, "0" before anything below 100.
std::string paddedNumberText(int32_t number);

// An article takes part in the search: a .TXT entry other than the generated
// pages, the masthead and the exit page.
bool searchableEntry(int entry);

constexpr int SearchPageTableSize = 1000;

} // namespace kt
