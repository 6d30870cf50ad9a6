// The search end to end: the built reader headless on the virtual clock,
// a Hungarian word typed into the header prompt, the result page read back
// from a screenshot through the font and compared with a plain count over
// every searchable article of the built issue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "common/state.h"
#include "screen/font.h"
#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;

using reader_run::Shot;

// Only a whole screen counts as a shot.
bool readScreenShot(const fs::path& path, Shot* shot) {
    return reader_run::readShot(path, shot) && shot->width == 640 && shot->height == 480;
}

// The character drawn at (x, y), '?' when the pixels are no glyph; the
// cleared background (a full block in one colour) reads as a blank.
char cellAt(const Shot& s, int x, int y) {
    const reader_run::Rgb first = s.at(x - 1, y - 1);
    uint8_t mask[16] = {};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
            if (s.at(x - 1 + c, y - 1 + r) != first) mask[r] |= uint8_t(0x80 >> c);
    bool blank = true;
    for (uint8_t m : mask) blank = blank && m == 0;
    if (blank) return ' ';
    for (int g = 0x20; g < 0x100; ++g) {
        bool same = true;
        for (int r = 0; r < 16; ++r) same = same && kt::FontGlyphs[g][r] == mask[r];
        if (same) return char(g);
    }
    return '?';
}

std::string textAt(const Shot& s, int x, int y, int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += cellAt(s, x + 8 * i, y);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    return t.substr(i);
}

std::string pageLine(const Shot& s, int line) { return textAt(s, 12, 100 + 16 * line, 78); }

struct Counts {
    int hits = 0, pages = 0, articles = 0, searchable = 0;
    std::string firstName;  // the article of the first result line
    int firstPage = 0;
};

// The match rule read plainly over the built issue's articles.
Counts countInIssue(const fs::path& dataFile, const fs::path& tsv, std::string term) {
    kt::upperCaseName(term);
    const std::string data = reader_run::readText(dataFile);
    std::ifstream in(tsv);
    std::string line;
    Counts c;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string entry, name, offset, size, pages;
        std::getline(fields, entry, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, offset, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, pages, '\t');
        if (kt::extensionOf(name) != "TXT" || name == "SEARCH.TXT" || name == "BOOKMARK.TXT" ||
            name == "IMPRESUM.TXT" || name == "KILEP.TXT")
            continue;
        ++c.searchable;
        std::set<int> hitPages;
        size_t m = 0;
        uint32_t lineEnds = 0;
        for (size_t i = std::stoul(offset), end = i + std::stoul(size); i < end; ++i) {
            const uint8_t b = kt::upperCaseChar(uint8_t(data[i]) ^ kt::ScrambleKey);
            if (b == 13) ++lineEnds;
            if (b != uint8_t(term[m])) {
                m = 0;
            } else if (++m == term.size()) {
                m = 0;
                ++c.hits;
                const int page = int((lineEnds + 17) / 18);
                if (lineEnds > 0 && page <= std::stoi(pages)) hitPages.insert(page);
            }
        }
        if (!hitPages.empty()) {
            ++c.articles;
            if (c.firstName.empty()) c.firstName = name, c.firstPage = *hitPages.begin();
        }
        c.pages += int(hitPages.size());
    }
    return c;
}

class SearchEndToEnd : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!reader_run::readerBuilt()) GTEST_SKIP() << "build/kt11 and build/issue are not built";
        work = reader_run::makeWorkFolder("search-e2e");
        ASSERT_FALSE(work.empty());
        reader_run::copyIssue(work);
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }

    int run(const std::string& script) {
        std::ofstream(work / "test.script") << script;
        return reader_run::runReader(work, work / "test.script", "NOSOUND", {{"KT11_XMS_KB", GetParam()}}).status;
    }

    fs::path work;
};

TEST_P(SearchEndToEnd, AWordWithOTypedInTheHeaderOpensItsResultPage) {
    const std::string word = "k\x94sz\x94nt\x93";  // köszöntő
    const Counts expected = countInIssue(reader_run::issuePath() / "KT#11.DAT", fs::path(KT11_BINARY_DIR) / "directory.tsv", word);
    ASSERT_EQ(expected.searchable, 338);
    ASSERT_GT(expected.pages, 0);
    ASSERT_LE(expected.pages, 13);  // the summary stays on the first page

    const std::string script =
        "wait 400\nkey Space\nwait 400\nkey Space\nwait 400\n"
        "key \"K\"\nwait 100\ntype \"k\xC3\xB6sz\xC3\xB6nt\xC5\x91\"\nwait 100\nkey Enter\nwait 100\n"
        "shot ../search.png\nwait 100\nkey Enter\nwait 100\nshot ../hit.png\n"
        "key Esc\nwait 300\nkey \"i\"\nwait 300\n";
    ASSERT_EQ(run(script), 0) << reader_run::readText(work / "err.txt");

    Shot s;
    ASSERT_TRUE(readScreenShot(work / "search.png", &s));
    EXPECT_EQ(textAt(s, 30, 71, 60), "Keres\x82s: " + word);
    EXPECT_EQ(textAt(s, 545, 71, 7), "001/001");
    EXPECT_EQ(pageLine(s, 1), "Keres\x82s: " + word);
    EXPECT_EQ(pageLine(s, 2), "");
    // The counts cover every one of the 338 articles: the scan ran to its end.
    const int n = expected.pages;
    EXPECT_EQ(pageLine(s, 3 + n), "");
    EXPECT_EQ(pageLine(s, 4 + n), "\x99sszesen " + std::to_string(expected.hits) + " tal\xA0lat, " +
                                      std::to_string(expected.pages) + " oldalon, " +
                                      std::to_string(expected.articles) + " k\x81l\x94nb\x94z\x93 cikkben.");
    const std::string first = pageLine(s, 3);
    EXPECT_NE(first.find(std::to_string(expected.firstPage) + ".OLDAL: "), std::string::npos) << first;

    // Its first link opens that page of that article.
    Shot hit;
    ASSERT_TRUE(readScreenShot(work / "hit.png", &hit));
    const std::string indicator = textAt(hit, 545, 71, 7);
    ASSERT_EQ(indicator.size(), 7u);
    EXPECT_EQ(std::stoi(indicator.substr(0, 3)), expected.firstPage);
    EXPECT_NE(textAt(hit, 30, 71, 60), "Keres\x82s: " + word);
}

INSTANTIATE_TEST_SUITE_P(Modes, SearchEndToEnd, ::testing::Values("65535", "none"),
                         [](const auto& info) { return std::string(info.param) == "none" ? "DataFile" : "Xms"; });

} // namespace
