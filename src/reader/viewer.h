// The page viewer: the open article, its window, page drawing and the
// records of the page shown.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

constexpr int PageLines = 18;
constexpr int LineCells = 80;
constexpr int MaxLinks = 150;
constexpr int MaxPictures = 20;

struct LinkRecord {
    std::string target;  // at most 12 characters
    std::string text;    // at most 80 characters
    uint16_t page = 0;
    uint8_t startLine = 0, startColumn = 0;
    uint8_t endLine = 0, endColumn = 0;
};

struct PictureRecord {
    std::string name;  // at most 12 characters
    uint16_t x = 0, y = 0;
};

extern uint16_t currentPage;
extern uint16_t pageCount;
extern uint8_t linkCount;
extern uint8_t selectedLink;
extern uint8_t pictureCount;
extern uint8_t textColour;
extern std::string headerText;     // at most 60 characters
extern std::string highlightTerm;  // at most 255 characters
extern int16_t highlightCountdown;
extern LinkRecord links[MaxLinks + 1];           // 1..linkCount
extern PictureRecord pictures[MaxPictures + 1];  // 1..pictureCount

// The open article and the window over it (the buffer is articleBuffer of
// frame/startup.h): positions and indices count from 1.
extern int openArticle;
extern int32_t articlePosition;
extern int32_t windowIndex;
extern int32_t bodyStart;
extern bool backFlag;
// The line at which the drawing of the page shown stopped: 18 for a full
// page, less on a short last page (the commands count back from it).
extern uint8_t pageEndLine;

// Returns the next Target; page and link are in-out.
std::string viewArticle(std::string_view name, uint16_t& page, uint16_t& link);
void adjustWindow();
void drawHeader(std::string_view text, bool draw);
void drawPageIndicator();
void drawLink(int link, bool selected);
bool searchHitAt(int32_t index);

// Moving through the open article. currentByte is 0 outside positions
// 1..size, so no reader interprets a byte beyond the article.
int32_t articleSize();
std::string openArticleName();
uint8_t currentByte();
void stepForward();
void stepBack();
// The position at the body start, with the window refilled there.
void moveToBodyStart();
void drawPage();

} // namespace kt
