// The reader end to end: build/kt11 headless on the virtual clock, driven by
// a script from the intro through links (keys and clicks), paging, history,
// a bookmark, the page-number prompt and the exit box to a normal end. The
// screenshots are decoded with libpng and read back through the font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/state.h"
#include "screen/font.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;

using reader_run::Rgb;
using reader_run::Shot;
using reader_run::readShot;

// A palette entry as the host shows it: 8-bit components through the 6-bit DAC.
Rgb shown(const kt::RgbColour& c) {
    auto scale = [](uint8_t v) {
        const uint8_t six = v >> 2;
        return uint8_t((six << 2) | (six >> 4));
    };
    return {scale(c.red), scale(c.green), scale(c.blue)};
}
Rgb uiColour(int index) { return shown(kt::UiColourTable[index - 100]); }

struct ShotCell {
    uint8_t character = '?';
    Rgb foreground, background;
};

// The glyph drawn at (x, y) as the font draws it (rows y-1.., columns x-1..).
ShotCell readCell(const Shot& s, int x, int y) {
    ShotCell cell;
    const Rgb first = s.at(x - 1, y - 1);
    Rgb other = first;
    uint8_t mask[16] = {};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c) {
            const Rgb p = s.at(x - 1 + c, y - 1 + r);
            if (!(p == first)) {
                other = p;
                mask[r] |= uint8_t(0x80 >> c);
            }
        }
    for (int pass = 0; pass < 2; ++pass)
        for (int g = 0x20; g < 0x120; ++g) {
            const int glyph = g & 0xFF;
            bool same = true, inverse = true;
            for (int r = 0; r < 16; ++r) {
                same = same && kt::FontGlyphs[glyph][r] == mask[r];
                inverse = inverse && kt::FontGlyphs[glyph][r] == uint8_t(~mask[r]);
            }
            if (pass == 0 && same) return {uint8_t(glyph), other, first};
            if (pass == 1 && inverse) return {uint8_t(glyph), first, other};
        }
    return cell;
}

std::string readText(const Shot& s, int x, int y, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += char(readCell(s, x + 8 * i, y).character);
    return text;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

std::string header(const Shot& s) { return trimmed(readText(s, 30, 71, 60)); }
std::string indicator(const Shot& s) { return readText(s, 545, 71, 7); }
int cellX(int column) { return 12 + 8 * column; }
int cellY(int line) { return 100 + 16 * line; }

// The built issue's articles, read back from the data file, so that the tour
// below follows whatever the issue holds.
struct Article {
    std::string title;
    std::vector<std::string> lines;  // the body, without line ends
    int pages() const { return lines.empty() ? 1 : int((lines.size() + 17) / 18); }
};

Article builtArticle(const std::string& name) {
    Article a;
    std::ifstream in(reader_run::issuePath() / "KT#11.DAT", std::ios::binary);
    for (const reader_run::DirectoryRow& row : reader_run::readDirectoryTable()) {
        if (row.name != name) continue;
        std::string bytes(row.size, '\0');
        in.seekg(std::streamoff(row.offset));
        in.read(bytes.data(), std::streamsize(row.size));
        for (char& c : bytes) c = char(uint8_t(c) ^ kt::ScrambleKey);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start <= bytes.size()) {
            const size_t end = bytes.find("\r\n", start);
            lines.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
        a.title = lines.front();
        a.lines.assign(lines.begin() + 1, lines.end());
    }
    return a;
}

// Where a link stands: its page (1..), its line on the page (1..18), the cell
// where its text starts and the cells it covers.
struct LinkPlace {
    std::string target;
    int page = 0, line = 0, column = 0, width = 0;
};

std::vector<LinkPlace> linkPlaces(const Article& a) {
    std::vector<LinkPlace> links;
    for (size_t n = 0; n < a.lines.size(); ++n) {
        const std::string& l = a.lines[n];
        int cell = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            const uint8_t c = uint8_t(l[i]);
            if (c == 0x1A) continue;
            if (c != 0xEF) { ++cell; continue; }
            if (++i >= l.size()) break;
            const char code = l[i];
            if (code == '\'') {
                const size_t close = l.find('\'', i + 1);
                if (close == std::string::npos) break;
                std::string target = l.substr(i + 1, close - i - 1);
                target = target.substr(0, target.find(':'));
                links.push_back({target, int(n / 18) + 1, int(n % 18) + 1, cell, 0});
                i = close;
            } else if (code == '"') {
                const size_t close = l.find('"', i + 1);
                if (close == std::string::npos) break;
                i = close;
            } else if (uint8_t(code) == 0xEF) {
                if (!links.empty() && links.back().width == 0) links.back().width = cell - links.back().column;
            } else if (code < '0' || code > '5') {
                ++cell;
            }
        }
    }
    return links;
}

LinkPlace firstLinkTo(const Article& a, const std::string& target) {
    for (const LinkPlace& l : linkPlaces(a))
        if (l.target == target) return l;
    return {};
}

// A point inside the link's text, in screen pixels.
std::string pointAt(const LinkPlace& l) {
    return std::to_string(12 + 8 * l.column + 4 * std::max(1, l.width)) + " " + std::to_string(100 + 16 * l.line + 6);
}

std::string threeDigits(int n) {
    std::string s = std::to_string(n);
    return std::string(3 - std::min<size_t>(3, s.size()), '0') + s;
}

// The longest article of a section: the serial novel in "10".
std::string longestOfSection(const std::string& section) {
    std::string best;
    int bestPages = 0;
    for (const reader_run::DirectoryRow& row : reader_run::readDirectoryTable()) {
        if (row.name.rfind("11-" + section + "-", 0) != 0) continue;
        const int pages = builtArticle(row.name).pages();
        if (pages > bestPages) best = row.name, bestPages = pages;
    }
    return best;
}

class ReaderEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!reader_run::readerBuilt()) GTEST_SKIP() << "build/kt11 and build/issue are not built";
        work = reader_run::makeWorkFolder("reader-e2e");
        ASSERT_FALSE(work.empty());
        reader_run::copyIssue(work);
    }
    void TearDown() override {
        if (!work.empty() && !std::getenv("KT11_KEEP_E2E")) fs::remove_all(work);
    }

    int run(const std::string& script) {
        std::ofstream(work / "test.script") << script;
        return reader_run::runReader(work, work / "test.script", "NOSOUND").status;
    }

    Shot shot(const std::string& name) {
        Shot s;
        EXPECT_TRUE(readShot(work / name, &s)) << name;
        if (s.width != 640 || s.height != 480) {
            ADD_FAILURE() << name << " is " << s.width << "x" << s.height;
            s.width = 640;
            s.height = 480;
            s.rgb.assign(640 * 480 * 3, 0);
        }
        return s;
    }

    // Whether the cell shows the selected link's background.
    bool selectedAt(const Shot& s, int column, int line) {
        return readCell(s, cellX(column), cellY(line)).background == uiColour(102);
    }

    fs::path work;
};

TEST_F(ReaderEndToEnd, FromTheIntroToANormalEnd) {
    // The way through the issue, read from the issue itself: the news index
    // (two pages at least, a link at the top and at the foot of its first page),
    // the menu's link to the literature index and, from there, the novel.
    const Article menu = builtArticle("FOMENU.TXT"), news = builtArticle("1.TXT");
    const Article literature = builtArticle("10.TXT");
    ASSERT_GE(news.pages(), 2);
    std::vector<LinkPlace> newsLinks;
    for (const LinkPlace& l : linkPlaces(news))
        if (l.page == 1) newsLinks.push_back(l);
    ASSERT_GE(newsLinks.size(), 2u);
    const LinkPlace firstNews = newsLinks.front(), lastNews = newsLinks.back();
    const Article firstNewsArticle = builtArticle(firstNews.target);
    const LinkPlace toLiterature = firstLinkTo(menu, "10.TXT");
    ASSERT_EQ(toLiterature.page, 1);
    const std::string novelName = longestOfSection("10");
    const Article novel = builtArticle(novelName);
    const LinkPlace toNovel = firstLinkTo(literature, novelName);
    ASSERT_GE(toNovel.page, 1) << novelName << " is not linked from 10.TXT";
    ASSERT_GE(novel.pages(), 5);
    ASSERT_LT(novel.pages(), 999);
    const std::string novelPages = threeDigits(novel.pages());
    std::vector<std::string> toNovelPage;
    for (int p = 1; p < toNovel.page; ++p) toNovelPage.push_back("key PgDn");
    std::vector<std::string> beyondLast;
    for (char digit : std::to_string(novel.pages() + 1)) beyondLast.push_back(std::string("key \"") + digit + "\"");

    std::vector<std::string> lines = {
        "wait 400", "key Space", "wait 400", "key Space", "wait 400",
        "shot ../01-menu.png",
        // Keys: the third link of the menu is "01 Hírek".
        "key Down", "key Down", "key Enter", "shot ../02-hirek.png",
        "key PgDn", "shot ../03-hirek-2.png",
        "key PgUp", "shot ../04-hirek-back.png",
        // A click on the first link, after the pointer moved onto it.
        "move " + pointAt(firstNews), "shot ../05-hover.png", "click left " + pointAt(firstNews),
        "shot ../06-clicked.png",
        "key Backspace", "shot ../07-back.png",
        "key Backspace", "shot ../08-menu-back.png",
        // A bookmark on page 2 of "01 Hírek", recalled from the menu.
        "key Enter", "key PgDn", "key Alt-3", "key \"3\"", "shot ../09-same-page.png",
        "key \"F\"", "key \"3\"", "shot ../10-bookmark.png",
        // By clicks: "10 Irodalom" in the menu, then the novel on its index page.
        "key \"F\"", "move " + pointAt(toLiterature), "press left", "release left"};
    lines.insert(lines.end(), toNovelPage.begin(), toNovelPage.end());
    for (const std::string& l : {"move " + pointAt(toNovel), "click left " + pointAt(toNovel),
                                 std::string("shot ../11-novella.png"), std::string("key \"u\""),
                                 std::string("key \"0\""), std::string("key \"0\""), std::string("key \"5\""),
                                 std::string("key Enter"), std::string("shot ../12-page5.png"),
                                 std::string("key \"u\"")})
        lines.push_back(l);
    lines.insert(lines.end(), beyondLast.begin(), beyondLast.end());
    for (const char* l : {"key Enter", "shot ../13-prompt.png", "key Esc",
                          // The exit box declined, then confirmed.
                          // (the wait outlasts the exit command's own 100 ms pause)
                          "key Esc", "wait 300", "shot ../14-exitbox.png", "key \"n\"", "shot ../15-declined.png",
                          "key Esc", "key \"i\""})
        lines.push_back(l);
    std::string script;
    for (const std::string& l : lines) script += l + "\nwait 100\n";
    ASSERT_EQ(run(script), 0) << reader_run::readText(work / "err.txt");

    const Rgb hit102 = uiColour(102);
    {
        const Shot s = shot("01-menu.png");
        EXPECT_EQ(header(s), "KORVENTA 11 - F\x93men\x81");
        EXPECT_EQ(indicator(s), "001/001");
        EXPECT_EQ(readCell(s, 545, 71).foreground, uiColour(106));
        EXPECT_EQ(readCell(s, 30 + 8 * 20, 71).foreground, uiColour(106));
        EXPECT_TRUE(selectedAt(s, 7, 5));  // link 1, "Köszöntő"
        EXPECT_EQ(readCell(s, cellX(7), cellY(5)).foreground, uiColour(101));
        EXPECT_EQ(hit102, (Rgb{28, 28, 121}));
    }
    {
        const Shot s = shot("02-hirek.png");
        EXPECT_EQ(header(s), news.title);
        EXPECT_EQ(indicator(s), "001/" + threeDigits(news.pages()));
        EXPECT_TRUE(selectedAt(s, firstNews.column, firstNews.line));  // the first link of the page
    }
    EXPECT_EQ(indicator(shot("03-hirek-2.png")), "002/" + threeDigits(news.pages()));
    {
        // PgUp shows page 1 with its last link selected.
        const Shot s = shot("04-hirek-back.png");
        EXPECT_EQ(indicator(s), "001/" + threeDigits(news.pages()));
        EXPECT_TRUE(selectedAt(s, lastNews.column, lastNews.line));
        EXPECT_FALSE(selectedAt(s, firstNews.column, firstNews.line));
    }
    {
        // Over a link the pointer is the hand, drawn at the mouse position + 1.
        const Shot s = shot("05-hover.png");
        int mouseX = 0, mouseY = 0;
        std::istringstream(pointAt(firstNews)) >> mouseX >> mouseY;
        int drawn = 0, matching = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                const uint8_t p = kt::PointerShapes[2].pixels[r][c];
                if (p == 0) continue;
                ++drawn;
                if (s.at(mouseX + 1 + c, mouseY + 1 + r) == uiColour(p)) ++matching;
            }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(matching, drawn);
    }
    EXPECT_EQ(header(shot("06-clicked.png")), trimmed(firstNewsArticle.title.substr(0, 60)));
    {
        const Shot s = shot("07-back.png");
        EXPECT_EQ(header(s), news.title);
        EXPECT_TRUE(selectedAt(s, firstNews.column, firstNews.line));  // the link that was followed
    }
    {
        const Shot s = shot("08-menu-back.png");
        EXPECT_EQ(header(s), "KORVENTA 11 - F\x93men\x81");
        EXPECT_TRUE(selectedAt(s, 7, 6));  // link 3, "01 Hírek"
    }
    EXPECT_EQ(indicator(shot("09-same-page.png")), "002/" + threeDigits(news.pages()));
    {
        const Shot s = shot("10-bookmark.png");
        EXPECT_EQ(header(s), news.title);
        EXPECT_EQ(indicator(s), "002/" + threeDigits(news.pages()));
    }
    {
        const Shot s = shot("11-novella.png");
        EXPECT_EQ(header(s), trimmed(novel.title.substr(0, 60)));
        EXPECT_EQ(indicator(s), "001/" + novelPages);
    }
    EXPECT_EQ(indicator(shot("12-page5.png")), "005/" + novelPages);
    {
        // One above the page count: the field is emptied, the prompt stays.
        const Shot s = shot("13-prompt.png");
        EXPECT_EQ(readText(s, 30, 71, 60), "                  H\xA0nyadik oldalra ugorjak?                 ");
        EXPECT_EQ(readText(s, 545, 71, 3), "   ");
    }
    {
        // The exit box covers the middle of the page; declined, the page is back.
        const Shot box = shot("14-exitbox.png"), page = shot("15-declined.png");
        int differing = 0;
        for (int y = 210; y < 260; ++y)
            for (int x = 200; x < 440; ++x) differing += !(box.at(x, y) == page.at(x, y));
        EXPECT_GT(differing, 2000);
    }
    {
        const Shot s = shot("15-declined.png");
        EXPECT_EQ(header(s), trimmed(novel.title.substr(0, 60)));
        EXPECT_EQ(indicator(s), "005/" + novelPages);
    }

    // The settings file holds the bookmark set on the way.
    const fs::path settings = fs::exists(work / "run" / "KT#11.CFG") ? work / "run" / "KT#11.CFG"
                                                                       : work / "c" / "KT#11" / "KT#11.CFG";
    ASSERT_TRUE(fs::exists(settings));
    const std::string record = reader_run::readText(settings);
    EXPECT_EQ(record.size(), 772u);
    EXPECT_NE(record.find("1.TXT"), std::string::npos);
    // Nothing but the settings file was added beside the issue (SOUND.CFG was there before).
    for (const auto& entry : fs::directory_iterator(work / "run")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "KT#11.CFG" || name == "SOUND.CFG" || fs::exists(reader_run::issuePath() / name)) << name;
    }
    EXPECT_NE(reader_run::readText(work / "out.txt").find("WinErr: 815"), std::string::npos);
}

} // namespace
