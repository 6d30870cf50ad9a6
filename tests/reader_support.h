// Reading the reader's screen back in tests: which glyph and colours each
// text cell shows, decoded from video memory through the font.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "common/state.h"
#include "pc/dos.h"
#include "pc/video.h"
#include "reader/viewer.h"
#include "screen/font.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"

namespace reader_test {

struct Cell {
    uint8_t character = 0;
    uint8_t foreground = 0;
    uint8_t background = 0;
    bool known = false;  // false: the pixels are no glyph of the font
};

using Pattern = std::array<uint8_t, 16>;

inline const std::map<Pattern, uint8_t>& glyphPatterns() {
    static const std::map<Pattern, uint8_t> patterns = [] {
        std::map<Pattern, uint8_t> m;
        // Printable glyphs first, so a blank reads as a space and a full block as 0xDB.
        for (int pass = 0; pass < 2; ++pass)
            for (int g = 0; g < 256; ++g) {
                const bool printable = g >= 0x20;
                if ((pass == 0) != printable) continue;
                Pattern p;
                for (int r = 0; r < 16; ++r) p[r] = kt::FontGlyphs[g][r];
                m.emplace(p, static_cast<uint8_t>(g));
            }
        return m;
    }();
    return patterns;
}

inline uint8_t pixel(int x, int y) { return pc::videoMemory()[uint32_t(y) * 640 + uint32_t(x)]; }

// The cell drawn at (x, y) as drawGlyph places it: rows y-1.., columns x-1..
inline Cell cellAtPixels(int x, int y) {
    Cell cell;
    const uint8_t first = pixel(x - 1, y - 1);
    Pattern mask{};
    uint8_t other = first;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
            const uint8_t p = pixel(x - 1 + c, y - 1 + r);
            if (p != first) {
                if (other != first && p != other) return cell;  // three colours: no glyph
                other = p;
                mask[r] |= static_cast<uint8_t>(0x80 >> c);
            }
        }
    const auto& patterns = glyphPatterns();
    if (auto it = patterns.find(mask); it != patterns.end()) {
        cell = {it->second, other, first, true};
        return cell;
    }
    Pattern inverse;
    for (int r = 0; r < 16; ++r) inverse[r] = static_cast<uint8_t>(~mask[r]);
    if (auto it = patterns.find(inverse); it != patterns.end()) cell = {it->second, first, other, true};
    return cell;
}

inline Cell textCell(int column, int line) { return cellAtPixels(12 + 8 * column, 100 + 16 * line); }

// Columns 0..77 of a page line (78 and 79 wrap past the screen's edge); an
// undecodable cell reads as '?', a cleared cell (0xDB in 0 on 0) as ' '.
inline std::string lineText(int line, int columns = 78) {
    std::string s;
    for (int c = 0; c < columns; ++c) {
        const Cell cell = textCell(c, line);
        if (!cell.known) {
            s += '?';
        } else if (cell.character == 0xDB && cell.foreground == 0 && cell.background == 0) {
            s += ' ';
        } else {
            s += static_cast<char>(cell.character);
        }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Text drawn at pixel (x, y), n cells.
inline std::string textAt(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        const Cell cell = cellAtPixels(x + 8 * i, y);
        s += cell.known ? static_cast<char>(cell.character) : '?';
    }
    return s;
}

// Title line, CR LF, then the body lines, each ended by CR LF.
inline std::vector<uint8_t> article(const std::string& title, const std::vector<std::string>& lines,
                                    bool lastLineEnds = true) {
    std::string s = title + "\r\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        s += lines[i];
        if (i + 1 < lines.size() || lastLineEnds) s += "\r\n";
    }
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Body lines "L1" .. "Ln".
inline std::vector<std::string> numberedLines(int n, const std::string& tag = "L") {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back(tag + std::to_string(i));
    return lines;
}

} // namespace reader_test

#include "music/music.h"
#include "reader/commands.h"
#include "reader/history.h"
#include "reader/search.h"

namespace reader_test {

// A fixture issue opened as start-up opens it, in graphics mode with the
// text palette loaded, and the reader's state back at its start values.
class ReaderTest : public fixture::IssueMachineTest {
protected:
    void SetUp() override {
        fixture::IssueMachineTest::SetUp();
        kt::highlightTerm.clear();
        kt::lastSearchText.clear();
        kt::headerText.clear();
        for (kt::BookmarkSlot& b : kt::bookmarks) b = kt::BookmarkSlot{};
        kt::musicVolume = 32;
        kt::currentPage = 0;
        kt::pageCount = 0;
        kt::linkCount = 0;
        kt::selectedLink = 0;
        kt::backFlag = false;
    }

    void install(const std::vector<ktb::IssueFile>& files, bool xms = false) {
        issue_ = fixture::installIssue(files);
        fixture::openIssue(xms);
        kt::enterGraphicsMode();
        kt::restoreUiColours();
    }

    // viewArticle with the queued input; the status it ended with (70 when
    // the input ran out while it waited, -1 when it returned a target).
    int view(const std::string& name, uint16_t page = 0, uint16_t link = 0) {
        result.clear();
        // An earlier run that ended closed every file, as the end of a program does.
        pc::dosClose(kt::dataFile);
        pc::dosOpen(kt::DataFileName, pc::OpenMode::ReadWrite, &kt::dataFile);
        this->page = page;
        this->link = link;
        return fixture::runUntilEnd([&] { result = kt::viewArticle(name, this->page, this->link); });
    }

    std::string result;
    uint16_t page = 0, link = 0;
    ktb::BuiltIssue issue_;
};

} // namespace reader_test
