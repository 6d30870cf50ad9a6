// The viewer's commands: one key event at a time from the combined input,
// until a command decides the next target or moves inside the article.
#include "reader/commands.h"

#include "archive/export.h"
#include "archive/window.h"
#include "common/state.h"
#include "input/input.h"
#include "input/mouse.h"
#include "jokes/jokes.h"
#include "music/music.h"
#include "pc/keyboard.h"
#include "pc/timer.h"
#include "reader/bookmarks.h"
#include "reader/history.h"
#include "reader/search.h"
#include "reader/viewer.h"
#include "screen/font.h"
#include "screen/pcx.h"
#include "screen/pointer.h"
#include "screen/vesa.h"

namespace kt {

// Turns key events into either a new target or a moved position in the open article. A command
// that leaves the article fills result, page and link; one that only turns the page moves
// articlePosition and reports a redraw, and either outcome ends runCommandLoop. Commands that go
// elsewhere push the open page first, so Backspace can pop it again. The two prompts run their own
// keyboard loops inside a command, and the bookmark slots filled here are also what the bookmark
// page lists.
BookmarkSlot bookmarks[BookmarkCount];

// á = A0h.
const char* const PagePromptText = "                  H\xa0nyadik oldalra ugorjak?                 ";

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t PromptColour = 106;

// "Keresés: " with é = 82h.
const char* const SearchLabel = "Keres\x82s: ";
const char* const SearchingText = "Keresem...";

// The loop's range test needs ScanAlt1 to ScanAlt0 to stay ten codes in a row, with the one for
// slot 0 last.
enum Scan : uint8_t {
    ScanF1 = 0x3B,
    ScanF2 = 0x3C,
    ScanF4 = 0x3E,
    ScanF10 = 0x44,
    ScanHome = 0x47,
    ScanPgUp = 0x49,
    ScanLeft = 0x4B,
    ScanRight = 0x4D,
    ScanEnd = 0x4F,
    ScanPgDn = 0x51,
    ScanAlt1 = 0x78,
    ScanAlt0 = 0x81,
};

void pushOpenPage() { pushHistory(openArticleName(), currentPage, selectedLink); }

// Expects articlePosition on the CR that ends the page shown, as the two steps skip that CR and
// its LF. Returns false at the article's end, with nothing changed.
bool nextPage() {
    if (articlePosition + 1 >= articleSize()) return false;
    selectedLink = 1;
    stepForward();  // CR
    stepForward();  // LF
    ++currentPage;
    pc::delay(50);
    return true;
}

// Page 2 goes straight to the body start; later pages are found by counting line feeds backwards.
// Unlike nextPage and firstPage, it leaves selectedLink alone.
bool previousPage() {
    if (currentPage <= 1) return false;
    if (currentPage == 2) {
        drawButton(1, true);
        currentPage = 1;
        moveToBodyStart();
        backFlag = true;
        pc::delay(50);
        drawButton(1, false);
        return true;
    }
    backFlag = true;
    // pageEndLine line feeds cover the page on screen and PageLines the one before it: with
    // pageEndLine at 5, the walk passes 5 + PageLines of them.
    const int lineFeeds = pageEndLine + PageLines;
    for (int i = 0; i < lineFeeds; ++i) {
        bool stopped = false;
        // Steps before it tests, so the line feed found in the last round is not counted twice.
        do {
            if (articlePosition <= bodyStart - 1) {
                stopped = true;
                break;
            }
            stepBack();
        } while (currentByte() != LF);
        if (stopped) break;
    }
    // The walk rests one byte too early, on a line feed or at bodyStart - 1; this step lands on
    // the page's first byte.
    stepForward();
    --currentPage;
    pc::delay(50);
    return true;
}

void firstPage() {
    currentPage = 1;
    moveToBodyStart();
    pc::delay(50);
    selectedLink = 1;
}

void followLink(std::string& result, uint16_t& page, uint16_t& link) {
    // A selection past the page's links (a stale bookmark) follows nothing.
    if (selectedLink < 1 || selectedLink > linkCount) return;
    const LinkRecord& record = links[selectedLink];
    if (record.target.empty()) return;
    pushOpenPage();
    // Links in the result list open their article with the searched term highlighted; from
    // elsewhere an old term must not linger.
    if (openArticleName() == "SEARCH.TXT") {
        highlightTerm = lastSearchText;
    } else {
        highlightTerm.clear();
    }
    result = record.target;
    page = record.page;
    link = 0;
}

// The entry pushed is popped straight into result, page and link, so the loop ends with the same
// page as its target and the viewer shows it again.
void saveAsText(std::string& result, uint16_t& page, uint16_t& link) {
    drawButton(6, true);
    pushOpenPage();
    exportArticle(openArticleName());
    popHistory(result, page, link);
    drawButton(6, false);
}

void fakeFault(std::string& result, uint16_t& page, uint16_t& link) {
    pushOpenPage();
    hidePointer();
    showFakeWindowsFault();
    enterGraphicsMode();
    // The mouse is reset after the mode change, so its limits and last position have to be set
    // again.
    mousePresent = mouseReset();
    if (mousePresent) {
        mouseSetLimits(1, 1, 620, 460);
        mouseSetPosition(pointerX, pointerY);
    }
    showFullScreenPicture("MENUKEP.PCX");
    // The backdrop just drawn shows every button released.
    for (int b = 1; b <= ButtonCount; ++b) buttonPressed[b] = false;
    popHistory(result, page, link);
}

void setBookmark(int slot) {
    BookmarkSlot& b = bookmarks[slot];
    b.name = openArticleName();
    b.page = currentPage;
    b.link = selectedLink;
    b.label = headerText.substr(0, 60);
}

void goToBookmark(int slot, std::string& result, uint16_t& page, uint16_t& link) {
    const BookmarkSlot& b = bookmarks[slot];
    if (b.name.empty()) return;
    // Only name and page are compared: a bookmark on the page already shown does nothing, even if
    // its link differs.
    if (b.name == openArticleName() && b.page == currentPage) return;
    pushOpenPage();
    result = b.name.substr(0, 12);
    page = b.page;
    link = b.link;
}

// A key from the keyboard alone; extended keys come back with character 0.
KeyEvent readKeyboard() {
    // The second read must follow at once, or the scan code of an extended key would be taken for
    // a typed character.
    KeyEvent key;
    key.character = pc::readKey();
    if (key.character == 0) key.extended = pc::readKey();
    return key;
}

// The header line serves as the input field, so its text is kept for Esc to bring back. Enter on
// an empty field still runs the search, which then counts no hits.
void searchPrompt(std::string& result, uint16_t& page, uint16_t& link) {
    hidePointer();
    std::string typed;
    const std::string remembered = headerText;
    uint8_t last = 0;
    for (;;) {
        drawHeader(typed, true);
        const KeyEvent key = readKeyboard();
        if (key.character == 0) continue;
        last = key.character;
        if (last == 13 || last == 27) break;
        if (last == 8) {
            if (!typed.empty()) typed.pop_back();
        } else if (last >= 0x20 && typed.size() < 61) {
            // Takes up to 61 characters, including codes above 7Fh, which the accented letters
            // need.
            typed += static_cast<char>(last);
        }
    }
    if (last == 27) {
        headerText = remembered;
        drawHeader(remembered, true);
    } else {
        drawHeader(std::string(SearchLabel) + typed, true);
        // Must come before searchIssue, which changes openArticle as it scans; pushed later, the
        // history would not hold the page the reader left.
        pushOpenPage();
        blankTextColours();
        // Wipes the text area cell by cell, 8 by 16 pixels each, by drawing glyph DBh in colour 0
        // on 0.
        for (int line = 1; line <= PageLines; ++line)
            for (int c = 0; c < LineCells; ++c)
                drawGlyph(static_cast<uint16_t>(12 + 8 * c), static_cast<uint16_t>(100 + 16 * line), 0, 0, 0xDB);
        drawText(270, 220, 100, 0, SearchingText);
        restoreUiColours();
        searchIssue(typed);
        highlightTerm = typed;
        result = "SEARCH.TXT";
        page = 0;
        link = 0;
    }
    showPointer();
}

// digits may hold three characters at most: 3 - size() is unsigned and would wrap to a huge count.
// "7" is drawn as two spaces and 7.
void drawPageField(const std::string& digits) {
    const std::string field = std::string(3 - digits.size(), ' ') + digits;
    drawText(545, 71, PromptColour, 0, field);
}

// Expects digits only. "42" goes 4, then 4 * 10 + 2 = 42; an empty string gives 0, and three
// digits stay within 999.
uint16_t digitsValue(const std::string& digits) {
    uint16_t value = 0;
    for (char c : digits) value = static_cast<uint16_t>(value * 10 + (c - '0'));
    return value;
}

// Esc, or Enter on the current page's number, leaves result empty, so the command loop carries on.
void pageNumberPrompt(std::string& result, uint16_t& page, uint16_t& link) {
    hidePointer();
    drawText(30, 71, PromptColour, 0, PagePromptText);
    std::string digits;
    const uint16_t remembered = currentPage;
    bool ended = false;
    while (!ended) {
        drawPageField(digits);
        KeyEvent key = readKeyboard();
        // Leading zeros never enter the field.
        while (digits.empty() && key.character == '0') key = readKeyboard();
        if (key.character == 0) continue;
        const uint8_t c = key.character;
        if (c >= '0' && c <= '9') {
            if (digits.size() < 3) digits += static_cast<char>(c);
        } else if (c == 8) {
            if (!digits.empty()) digits.pop_back();
        } else if (c == 13) {
            const uint16_t value = digitsValue(digits);
            // With 12 pages, 15 only clears the field for another try, while 7 is accepted. An
            // empty field counts as 0 and passes too, giving page 0 as openHelp does.
            if (value <= pageCount) {
                if (value != remembered) {
                    result = openArticleName();
                    page = value;
                    link = 0;
                }
                ended = true;
            } else {
                digits.clear();
            }
        } else if (c == 27) {
            ended = true;
        }
    }
    while (pc::keyPressed()) pc::readKey();
    showPointer();
}

} // namespace

// Callers check first that the help is not open already; otherwise it would be pushed as its own
// way back.
void openHelp(std::string& result, uint16_t& page, uint16_t& link) {
    drawButton(7, true);
    pushOpenPage();
    result = "HELP.TXT";
    page = 0;
    link = 0;
}

void openMusicList(std::string& result, uint16_t& page, uint16_t& link) {
    drawButton(7, true);
    pushOpenPage();
    result = "ZENEINK.TXT";
    page = 0;
    link = 0;
}

// result must be empty on entry, or no event is taken. After a redraw page and link are unchanged,
// so they mean something only when result is set.
void runCommandLoop(std::string& result, uint16_t& page, uint16_t& link) {
    const std::string name = openArticleName();
    bool redraw = false;
    while (result.empty() && !redraw) {
        const KeyEvent key = waitInput();
        if (key.character == 0) {
            const uint8_t scan = key.extended;
            if (scan == ScanPgDn || scan == ScanRight) {
                redraw = nextPage();
            } else if (scan == ScanPgUp || scan == ScanLeft) {
                redraw = previousPage();
            } else if (scan == ScanHome) {
                if (currentPage != 1) {
                    firstPage();
                    redraw = true;
                }
            } else if (scan == ScanEnd) {
                // Home moves within the article, but End names the same article as a new target.
                // Nothing is pushed, so Backspace does not return to the page left by End.
                if (currentPage != pageCount) {
                    result = name;
                    page = pageCount;
                    link = 0;
                }
            } else if (scan == ScanF1) {
                if (name != "HELP.TXT") openHelp(result, page, link);
            } else if (scan == ScanF4) {
                if (name != "ZENEINK.TXT") openMusicList(result, page, link);
            } else if (scan == ScanF2) {
                saveAsText(result, page, link);
            } else if (scan == ScanF10) {
                fakeFault(result, page, link);
            } else if (scan >= ScanAlt1 && scan <= ScanAlt0) {
                // 78h gives slot 1, 80h slot 9 and 81h slot 0. SEARCH.TXT is refused, since each
                // search rewrites it and a bookmark would soon point at other results.
                if (name != "SEARCH.TXT") setBookmark(scan == ScanAlt0 ? 0 : scan - ScanAlt1 + 1);
            }
            continue;
        }
        switch (key.character) {
        case CR:
            if (linkCount > 0) followLink(result, page, link);
            break;
        case 8:
            if (historyDepth > 0) {
                drawButton(3, true);
                popHistory(result, page, link);
                pc::delay(50);
            }
            break;
        case '?':
            if (name != "HELP.TXT") openHelp(result, page, link);
            break;
        case 'K':
        case 'k':
            searchPrompt(result, page, link);
            break;
        case 'U':
        case 'u':
            if (pageCount > 1) pageNumberPrompt(result, page, link);
            break;
        case 'F':
        case 'f':
            if (name != "FOMENU.TXT") {
                pushOpenPage();
                drawButton(4, true);
                result = "FOMENU.TXT";
                page = 0;
                link = 0;
                pc::delay(50);
                drawButton(4, false);
            }
            break;
        case '`':
            if (name != "BOOKMARK.TXT") {
                // Pushed before the page is written, because writeBookmarkPage makes BOOKMARK.TXT
                // the open article.
                pushOpenPage();
                writeBookmarkPage();
                result = "BOOKMARK.TXT";
                page = 0;
                link = 0;
            }
            break;
        case 'O':
        case 'o':
            pushOpenPage();
            drawButton(5, true);
            // Not an article name but a marker for the caller; page and link stay as they were.
            // The same holds for _EXIT.
            result = "_OPTIONS";
            pc::delay(100);
            drawButton(5, false);
            break;
        case 27:
            pushOpenPage();
            drawButton(8, true);
            result = "_EXIT";
            pc::delay(100);
            drawButton(8, false);
            break;
        case '+':
            // The volume stays within 0 to 64; at either end the key just sets the same value
            // again.
            if (musicVolume < 64) ++musicVolume;
            setMusicVolume(musicVolume);
            break;
        case '-':
            if (musicVolume > 0) --musicVolume;
            setMusicVolume(musicVolume);
            break;
        default:
            if (key.character >= '0' && key.character <= '9') goToBookmark(key.character - '0', result, page, link);
            break;
        }
    }
}

} // namespace kt
