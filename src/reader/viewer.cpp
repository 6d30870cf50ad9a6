// The page viewer. Not drawn yet: it leaves the page as the real viewer does
// (pushed onto the history) and asks for the exit.
#include "reader/viewer.h"
#include "reader/history.h"

namespace kt {

std::string highlightTerm;

std::string viewArticle(std::string_view name, uint16_t& page, uint16_t& link) {
    pushHistory(std::string(name), page, static_cast<uint8_t>(link));
    return "_EXIT";
}

} // namespace kt
