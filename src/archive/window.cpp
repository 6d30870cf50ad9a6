// The article window: one article read through articleBuffer, 30000 bytes at a
// time, moved on or back a byte at a time. The viewer, the search and the
// export all read articles through it.
#include "archive/window.h"

#include "archive/archive.h"
#include "common/state.h"

namespace kt {

int openArticle = 0;
int32_t articlePosition = 0;
int32_t windowIndex = 0;
int32_t bodyStart = 0;

namespace {

void readWindowAt(int32_t firstPosition) {
    readWindow(openArticle, firstPosition - 1, articleBuffer);
}

} // namespace

std::string openArticleName() {
    if (openArticle < 1 || openArticle > EntryCount) return std::string();
    return std::string(ArchiveDirectory[openArticle].name).substr(0, 12);
}

void adjustWindow() {
    if (windowIndex < 1) {
        int32_t first = articlePosition - static_cast<int32_t>(WindowSize) + 1;
        if (first < 1) first = 1;
        readWindowAt(first);
        windowIndex = articlePosition - first + 1;
    } else if (windowIndex > static_cast<int32_t>(WindowSize)) {
        readWindowAt(articlePosition);
        windowIndex = 1;
    }
}

void moveToBodyStart() {
    articlePosition = bodyStart;
    readWindowAt(bodyStart);
    windowIndex = 1;
}

} // namespace kt
