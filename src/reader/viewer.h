// The page viewer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

extern std::string highlightTerm;

// Returns the next Target; page and link are in-out.
std::string viewArticle(std::string_view name, uint16_t& page, uint16_t& link);

} // namespace kt
