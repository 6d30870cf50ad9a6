// The bookmark page: BOOKMARK.TXT written afresh from the ten slots each
// time it is shown.
#include "reader/bookmarks.h"

#include <string>

#include "archive/archive.h"
#include "common/state.h"
#include "reader/commands.h"
#include "reader/viewer.h"

namespace kt {

namespace {

constexpr char Escape = '\xEF';
// "Könyvjelzők" in the program's code page.
constexpr const char* BookmarkTitle = "K\x94nyvjelz\x93k";

// Right-aligned in three places; longer numbers take the room they need.
std::string pageField(uint16_t page) {
    const std::string digits = std::to_string(page);
    return digits.size() < 3 ? std::string(3 - digits.size(), ' ') + digits : digits;
}

std::string slotLine(int slot) {
    const BookmarkSlot& b = bookmarks[slot];
    std::string line;
    line += Escape;
    line += "4 #";
    line += static_cast<char>('0' + slot);
    line += ": ";
    line += Escape;
    line += '0';
    if (b.name.empty()) return line;
    const std::string page = pageField(b.page);
    line += Escape;
    line += '\'';
    line += b.name.substr(0, 12) + ":" + page + "'" + b.label.substr(0, 60) + ", " + page + ". OLDAL";
    line += Escape;
    line += Escape;
    return line;
}

} // namespace

void writeBookmarkPage() {
    const int entry = findEntry("BOOKMARK.TXT");
    GeneratedPage page;
    beginGeneratedPage(page, entry);
    writeGeneratedPage(page, BookmarkTitle);
    std::string heading(31, ' ');
    heading += Escape;
    heading += '4';
    heading += BookmarkTitle;
    heading += Escape;
    heading += '0';
    writeGeneratedPage(page, heading);
    writeGeneratedPage(page, "\r\n\r\n");
    for (int slot = 0; slot < BookmarkCount; ++slot) writeGeneratedPage(page, slotLine(slot));
    endGeneratedPage(page, 1);
    if (entry != 0) openArticle = entry;
}

} // namespace kt
