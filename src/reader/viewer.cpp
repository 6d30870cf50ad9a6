// The page viewer: opens an article through the 30000-byte window, draws one
// page at a time while it collects the links and inline pictures, and hands
// over to the command loop.
#include "reader/viewer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "archive/archive.h"
#include "archive/window.h"
#include "common/state.h"
#include "reader/bookmarks.h"
#include "reader/commands.h"
#include "reader/history.h"
#include "screen/font.h"
#include "screen/pcx.h"
#include "screen/pointer.h"
#include "screen/vesa.h"

namespace kt {

uint16_t currentPage = 0;
uint16_t pageCount = 0;
uint8_t linkCount = 0;
uint8_t selectedLink = 0;
uint8_t pictureCount = 0;
uint8_t textColour = 0;
std::string headerText;
std::string highlightTerm;
int16_t highlightCountdown = 0;
LinkRecord links[MaxLinks + 1];
PictureRecord pictures[MaxPictures + 1];

bool backFlag = false;
uint8_t pageEndLine = 0;

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t Eof = 0x1A;
constexpr uint8_t Escape = 0xEF;
constexpr uint8_t BlockGlyph = 0xDB;

constexpr uint8_t NormalColour = 100;
constexpr uint8_t HitColour = 103;
constexpr uint8_t HeaderColour = 106;

// The colour in force when the open link began; restored when it closes.
uint8_t linkOpenedColour = NormalColour;

// Bytes of a link or picture head up to its closing mark; the mark itself
// is left as the current byte. The end of the article ends it too.
bool atHeadEnd(uint8_t mark) {
    return articlePosition > articleSize() || currentByte() == mark;
}

uint16_t pageNumberOf(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return 0;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 0xFFFF) return 0;
    }
    return static_cast<uint16_t>(value);
}

void readLinkHead(int column, int line) {
    stepForward();  // the apostrophe
    std::string target;
    std::string pageText;
    bool withPage = false;
    while (!atHeadEnd('\'')) {
        const uint8_t c = currentByte();
        if (c == ':' && !target.empty()) {
            withPage = true;
            stepForward();
            break;
        }
        if (target.size() < 12) target += static_cast<char>(upperCaseChar(c));
        stepForward();
    }
    if (withPage) {
        while (!atHeadEnd('\'')) {
            if (pageText.size() < 255) pageText += static_cast<char>(currentByte());
            stepForward();
        }
    }
    stepForward();  // the closing apostrophe

    // Links past the table's end are drawn but not recorded.
    if (linkCount < MaxLinks) {
        ++linkCount;
        LinkRecord& link = links[linkCount];
        link.target = target;
        link.text.clear();
        link.page = withPage ? pageNumberOf(pageText) : 0;
        link.startLine = static_cast<uint8_t>(line);
        link.startColumn = static_cast<uint8_t>(column);
        link.endLine = static_cast<uint8_t>(line);
        link.endColumn = static_cast<uint8_t>(column);
    }
    linkOpenedColour = textColour;
    textColour = LinkColour;
}

void readPictureHead(int column, int line) {
    stepForward();  // the double quote
    std::string name;
    while (!atHeadEnd('"')) {
        if (name.size() < 12) name += static_cast<char>(upperCaseChar(currentByte()));
        stepForward();
    }
    stepForward();  // the closing quote
    if (pictureCount < MaxPictures) {
        ++pictureCount;
        pictures[pictureCount] = PictureRecord{name, cellX(column), cellY(line)};
    }
}

void clearCells(int fromColumn, int line) {
    if (fromColumn >= LineCells) return;
    uint8_t blocks[LineCells], black[LineCells] = {};
    std::memset(blocks, BlockGlyph, sizeof blocks);
    drawGlyphRun(cellX(fromColumn), cellY(line), 0, blocks, black, size_t(LineCells - fromColumn));
}

void highlightCharacter() {
    if (!highlightTerm.empty()) searchHitAt(windowIndex);  // sets the countdown on a hit
    if (highlightCountdown > 0) {
        --highlightCountdown;
        if (textColour == NormalColour) textColour = HitColour;
    } else if (textColour == HitColour) {
        textColour = NormalColour;
    }
}

// How many of the first limit bytes at p come before a line end, an end
// of file or markup: sixteen at a time where the processor can.
int32_t plainBytes(const uint8_t* p, int32_t limit) {
    int32_t n = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(static_cast<char>(CR));
    const __m128i eof = _mm_set1_epi8(static_cast<char>(Eof));
    const __m128i escape = _mm_set1_epi8(static_cast<char>(Escape));
    for (; n + 16 <= limit; n += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, eof)),
                                           _mm_cmpeq_epi8(bytes, escape));
        const int found = _mm_movemask_epi8(stops);
        if (found != 0) return n + std::countr_zero(static_cast<unsigned>(found));
    }
#endif
    while (n < limit && p[n] != CR && p[n] != Eof && p[n] != Escape) ++n;
    return n;
}

// A run of ordinary bytes while no search term is set. The reader's
// counters, the colour and the hit countdown stay in locals while the glyphs
// are drawn (drawing touches none of them) and are stored back where the run
// ends: at markup, a line end, the article's end or a window refill.
void drawPlainRun(uint8_t b, int& column, int line, int32_t size) {
    int32_t position = articlePosition;
    int32_t index = windowIndex;
    uint8_t colour = textColour;
    int16_t countdown = highlightCountdown;
    const uint8_t* buffer = articleBuffer;
    LinkRecord* link = linkCount > 0 ? &links[linkCount] : nullptr;
    const uint16_t y = cellY(line);
    int col = column;
    // No hit countdown runs and no hit colour is to end: every glyph of the
    // run is in one colour. The run is found first and drawn from the window.
    if (countdown <= 0 && colour != HitColour) {
        int32_t further = 0;  // bytes after b that the run may take
        if (index + 1 >= 1 && position + 1 >= 1)
            further = std::max<int32_t>(0, std::min<int32_t>(static_cast<int32_t>(WindowSize) - index, size - position));
        const uint8_t* next = buffer + index;
        const int32_t n = plainBytes(next, further);
        if (index >= 1 && index <= static_cast<int32_t>(WindowSize) && buffer[index - 1] == b) {
            drawGlyphRunInColour(cellX(col), y, colour, 0, buffer + index - 1, size_t(n) + 1);
        } else {
            drawGlyphRunInColour(cellX(col), y, colour, 0, &b, 1);
            drawGlyphRunInColour(cellX(col + 1), y, colour, 0, next, size_t(n));
        }
        if (colour == LinkColour && link && link->text.size() < 80) {
            link->text += static_cast<char>(b);
            link->text.append(reinterpret_cast<const char*>(next), std::min<size_t>(80 - link->text.size(), size_t(n)));
        }
        articlePosition = position + n + 1;
        windowIndex = index + n + 1;
        column = col + n + 1;
        if (windowIndex > static_cast<int32_t>(WindowSize)) adjustWindow();
        return;
    }
    // The glyphs are drawn a stretch at a time, in order, once their colours are known.
    constexpr int Stretch = 64;
    uint8_t characters[Stretch], colours[Stretch];
    int held = 0;
    int heldFrom = col;
    for (;;) {
        if (col < LineCells) {
            if (countdown > 0) {
                --countdown;
                if (colour == NormalColour) colour = HitColour;
            } else if (colour == HitColour) {
                colour = NormalColour;
            }
        }
        if (held == Stretch) {
            drawGlyphRun(cellX(heldFrom), y, 0, characters, colours, size_t(held));
            held = 0;
            heldFrom = col;
        }
        characters[held] = b;
        colours[held] = colour;
        ++held;
        if (colour == LinkColour && link && link->text.size() < 80) link->text += static_cast<char>(b);
        ++col;
        ++position;
        ++index;
        if (index < 1 || index > static_cast<int32_t>(WindowSize) || position < 1 || position > size) break;
        b = buffer[index - 1];
        if (b == CR || b == Eof || b == Escape) break;
    }
    drawGlyphRun(cellX(heldFrom), y, 0, characters, colours, size_t(held));
    articlePosition = position;
    windowIndex = index;
    textColour = colour;
    highlightCountdown = countdown;
    column = col;
    if (windowIndex > static_cast<int32_t>(WindowSize)) adjustWindow();
}

void drawIndicatorText() {
    char text[16];
    std::snprintf(text, sizeof text, "%03u/%03u", unsigned{currentPage}, unsigned{pageCount});
    drawText(545, 71, HeaderColour, 0, text);
}

} // namespace

bool searchHitAt(int32_t index) {
    const int32_t length = static_cast<int32_t>(highlightTerm.size());
    if (length == 0) return false;
    // A hit that would run past the window or the article counts as none.
    if (index < 1 || index + length - 1 > static_cast<int32_t>(WindowSize)) return false;
    if (articlePosition + length - 1 > articleSize()) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (upperCaseChar(articleBuffer[index - 1 + i]) != upperCaseChar(static_cast<uint8_t>(highlightTerm[i])))
            return false;
    }
    highlightCountdown = static_cast<int16_t>(length);
    return true;
}

void drawHeader(std::string_view text, bool draw) {
    const std::string_view used = text.substr(0, 61);
    const size_t n = used.size();
    const size_t p = (61 - n) / 2;
    std::string line(p, ' ');
    line += used;
    line.append(p, ' ');
    if (n % 2 == 1) line += ' ';
    headerText = line.substr(0, 60);
    if (draw) drawText(30, 71, HeaderColour, 0, line);
}

void drawPageIndicator() {
    hidePointer();
    drawIndicatorText();
    showPointer();
}

void drawPage() {
    hidePointer();
    drawButton(1, currentPage == 1);
    drawButton(2, currentPage == pageCount);
    drawButton(3, historyDepth == 0);
    // drawButton shows the pointer again; drawn over, its saved background
    // would put pieces of the old page back when it next moves.
    hidePointer();
    int column = 0;
    int line = 1;
    linkCount = 0;
    pictureCount = 0;

    blankTextColours();
    // The pointer is already hidden for the whole page.
    drawIndicatorText();

    const int32_t size = articleSize();
    while (articlePosition <= size && !(line == PageLines && currentByte() == CR)) {
        const uint8_t b = currentByte();
        if (b == CR) {
            clearCells(column, line);
            ++line;
            column = 0;
            stepForward();
            stepForward();
        } else if (b == Eof) {
            stepForward();
        } else if (b == Escape) {
            stepForward();
            const uint8_t c = currentByte();
            if (articlePosition > size) break;
            if (c == Escape) {
                if (linkCount > 0) {
                    links[linkCount].endLine = static_cast<uint8_t>(line);
                    links[linkCount].endColumn = static_cast<uint8_t>(column);
                }
                textColour = linkOpenedColour;
                stepForward();
            } else if (c >= '0' && c <= '5') {
                textColour = (c == '0') ? NormalColour : static_cast<uint8_t>(102 + (c - '0'));
                stepForward();
            } else if (c == '"') {
                readPictureHead(column, line);
            } else if (c == '\'') {
                readLinkHead(column, line);
            }
            // Any other byte is read next as an ordinary one.
        } else if (highlightTerm.empty()) {
            drawPlainRun(b, column, line, size);
        } else {
            if (column < LineCells) highlightCharacter();
            drawGlyph(cellX(column), cellY(line), textColour, 0, b);
            if (textColour == LinkColour && linkCount > 0 && links[linkCount].text.size() < 80)
                links[linkCount].text += static_cast<char>(b);
            ++column;
            ++articlePosition;
            ++windowIndex;
            if (windowIndex > static_cast<int32_t>(WindowSize)) adjustWindow();
        }
    }
    pageEndLine = static_cast<uint8_t>(line);

    if (line <= PageLines) clearCells(column, line);
    for (int l = line + 1; l <= PageLines; ++l) clearCells(0, l);

    restoreUiColours();
    if (backFlag) {
        selectedLink = linkCount;
        backFlag = false;
    }
    for (int i = pictureCount; i >= 1; --i) drawPictureAt(pictures[i].name, pictures[i].x, pictures[i].y, true);
    showPointer();
}

std::string viewArticle(std::string_view name, uint16_t& page, uint16_t& link) {
    const std::string article(name.substr(0, 12));
    if (article == "BOOKMARK.TXT") writeBookmarkPage();
    drawButton(4, article == "FOMENU.TXT");
    if (article != "HELP.TXT") drawButton(7, false);

    textColour = NormalColour;
    linkOpenedColour = NormalColour;
    selectedLink = 1;
    highlightCountdown = -1;
    openArticle = findEntry(article);
    if (openArticle == 0) {
        // A link to a name the issue lacks: back to the page it came from
        // instead of reading an entry that does not exist.
        std::string result = "_EXIT";
        if (historyDepth > 0) popHistory(result, page, link);
        return result;
    }

    readWindow(openArticle, 0, articleBuffer);
    articlePosition = 1;
    windowIndex = 1;

    hidePointer();
    const int32_t size = articleSize();
    std::string title;
    while (articlePosition <= size && currentByte() != CR) {
        if (title.size() < 255) title += static_cast<char>(currentByte());
        stepForward();
    }
    stepForward();
    stepForward();
    bodyStart = articlePosition;
    drawHeader(title, true);

    if (page > 1) {
        const int32_t lines = int32_t{PageLines} * (page - 1);
        for (int32_t i = 0; i < lines && articlePosition <= size; ++i) {
            while (articlePosition <= size && currentByte() != CR) stepForward();
            stepForward();
            stepForward();
        }
        currentPage = page;
    } else {
        currentPage = 1;
    }

    if (link > 0) selectedLink = static_cast<uint8_t>(link);
    pageCount = ArchiveDirectory[openArticle].pages;
    backFlag = false;

    std::string result;
    while (result.empty()) {
        drawPage();
        runCommandLoop(result, page, link);
    }
    return result;
}

} // namespace kt
