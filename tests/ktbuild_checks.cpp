// The issue checks: every fault at its file:line, and the fixed places.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ktbuild/checks.h"
#include "ktbuild/ktbuild.h"
#include "ktbuild/pcx.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// A count of zero gives an empty string.
std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Every pixel has the same index, so a test chooses only the size, the index and the palette.
// Without a palette argument the default one is used.
std::vector<uint8_t> plainPcx(int w, int h, uint8_t index, const ktb::Palette& palette = {}) {
    ktb::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), index);
    p.palette = palette;
    return ktb::encodePcx(p);
}

// A small issue: the article under test, a target article, a picture, a module.
std::vector<ktb::Diagnostic> checkArticleText(const std::string& text) {
    ktb::Palette shared{};
    // Colours take three palette bytes each, so this sets the first byte of colour 200, the index
    // both pictures are filled with.
    shared[3 * 200] = 255;
    std::vector<ktb::IssueFile> files = {
        {"11-01-01.TXT", bytesOf(text)},
        {"OTHER.TXT", bytesOf("Other\r\nbody\r\n")},
        {"KORONG.PCX", plainPcx(3, 2, 200, shared)},
        {"KEP.PCX", plainPcx(3, 2, 200, shared)},
    };
    ktb::IssueSources sources;
    // The paths run parallel to files, so the article under test reports under the first one. The
    // two pictures have an empty path.
    sources.paths = {"issue/articles/11-01-01.TXT", "issue/articles/OTHER.TXT", "", ""};
    // The third argument is false because this issue has four entries: with true the check also
    // demands all 370 entries and the fixed places, and every case would fail on that. The modules
    // are passed by name only, apart from the files, and links may still point to them.
    return ktb::checkIssueListed(files, {"KT#11_01.MOD", "dal.s3m"}, false, sources);
}

std::vector<std::string> formatted(const std::vector<ktb::Diagnostic>& faults) {
    std::vector<std::string> out;
    for (const ktb::Diagnostic& d : faults) out.push_back(ktb::formatDiagnostic(d));
    return out;
}

// One faulty article and what the check must say about it. The text is a std::string so that long
// cases can be built with repeated().
struct BadArticle {
    const char* what;
    std::string text;
    const char* where;    // "file:line" prefix expected
    const char* message;  // part of the first message
    // More than one only where a single mistake breaks two rules, as with a link that is closed on
    // the next page.
    size_t count = 1;
};

// Each case goes through checkArticleText on its own. The number of faults is compared too, so a
// mistake that sets off unexpected follow-up faults fails the test.
TEST(KtbuildArticleChecks, EachFaultIsReportedAtItsFileAndLine) {
    const std::string a = "issue/articles/11-01-01.TXT:";
    const BadArticle cases[] = {
        {"title without CR LF", "Only a title", ":1:", "title line has no CR LF"},
        {"CR without LF", "T\r\nab\rc\r\n", ":2:", "CR not followed by LF"},
        {"LF alone", "T\r\nab\r\nc\nd\r\n", ":3:", "LF without a CR"},
        {"link head not closed", "T\r\nx\r\n\xEF'OTHER.TXT text\r\n", ":3:", "closing apostrophe"},
        {"picture name not closed", "T\r\n\xEF\"KORONG.PCX\r\n", ":2:", "closing quote"},
        {"link never closed", "T\r\n\xEF'OTHER.TXT'text\r\nmore\r\n", ":2:", "not closed on its page"},
        {"link closed on the next page",
         "T\r\n" + repeated("x\r\n", 17) + "\xEF'OTHER.TXT'a\r\nb\xEF\xEF\r\n", ":19:", "not closed on its page", 2},
        {"link inside a link", "T\r\n\xEF'OTHER.TXT'a \xEF'OTHER.TXT'b\xEF\xEF\r\n", ":2:", "inside the link of line 2"},
        {"link end without a link", "T\r\n\r\nplain\xEF\xEF\r\n", ":3:", "without an open link"},
        {"unknown target", "T\r\n\xEF'NINCS.TXT'x\xEF\xEF\r\n", ":2:", "'NINCS.TXT' is not an entry"},
        {"target too long", "T\r\n\xEF'ABCDEFGHIJKLMN.TXT'x\xEF\xEF\r\n", ":2:", "longer than 12"},
        {"picture that is no entry", "T\r\n\r\n\xEF\"NINCS.PCX\"\r\n", ":3:", "not a .PCX entry"},
        {"picture naming an article", "T\r\n\xEF\"OTHER.TXT\"\r\n", ":2:", "not a .PCX entry"},
        {"81 cells", "T\r\n" + std::string(81, 'x') + "\r\n", ":2:", "81 cells"},
        {"81 cells on a last line without CR LF", "T\r\nok\r\n" + std::string(81, 'x'), ":3:", "81 cells"},
        {"escape at the end", "T\r\nab\xEF", ":2:", "end of the article"},
        {"151 links on a page", "T\r\n" + repeated("\xEF'OTHER.TXT'\xEF\xEF", 151) + "\r\n", ":2:",
         "more than 150 links"},
        {"21 pictures on a page", "T\r\n" + repeated("\xEF\"KORONG.PCX\"\r\n", 17) + repeated("\xEF\"KEP.PCX\"", 4) + "\r\n", ":19:",
         "more than 20 pictures"},
    };
    for (const BadArticle& c : cases) {
        std::vector<std::string> faults = formatted(checkArticleText(c.text));
        ASSERT_EQ(faults.size(), c.count) << c.what << ": " << ::testing::PrintToString(faults);
        // The prefix ends in a colon and where begins with one, so one of them is cut off before
        // joining. Searching backwards from position 0 can match only at the start of the string.
        EXPECT_EQ(faults[0].rfind(a.substr(0, a.size() - 1) + c.where, 0), 0u) << c.what << ": " << faults[0];
        EXPECT_NE(faults[0].find(c.message), std::string::npos) << c.what << ": " << faults[0];
    }
}

TEST(KtbuildArticleChecks, WhatTheReaderAcceptsPasses) {
    // These stay just inside the limits that the faulty cases overstep. The line with codes shows
    // 78 + 2 = 80 cells, as the colour code, the picture and the two 1Ah bytes add none. The 36
    // pictures stand on 36 lines, 18 on each of two pages, so the limit of 20 holds for a page and
    // not for the whole article.
    const std::string good[] = {
        "Title\r\n",                                                     // an empty body
        "Title\r\nlast line without CR LF",                              // a final line may lack it
        "T\r\n" + std::string(80, 'x') + "\r\n",                         // exactly 80 cells
        "T\r\n" + std::string(78, 'x') + "\xEF" "3\xEF\"KORONG.PCX\"\x1A\x1Axy\r\n",  // codes take no cell
        "T\r\n\xEF'other.txt:  7'lower case target\xEF\xEF\r\n",          // upper-cased, page with blanks
        "T\r\n\xEF'KT#11_01.MOD'music\xEF\xEF \xEF'DAL.S3M'x\xEF\xEF\r\n", // modules of the issue
        "T\r\n\xEF'_EXIT'kilép\xEF\xEF \xEF'_OPTIONS'opciók\xEF\xEF\r\n",  // command words
        "T\r\n\xEF'OTHER.TXT'a link\r\nover two lines\xEF\xEF\r\n",       // a link may span lines
        "T\r\n\xEFxletter after a dropped escape\r\n",
        "T\r\n" + repeated("\xEF'OTHER.TXT'\xEF\xEF", 150) + "\r\n",
        "T\r\n" + repeated("\xEF\"KORONG.PCX\"\r\n", 18) + repeated("\xEF\"KORONG.PCX\"\r\n", 18),
        "Title \xEF'raw' markup in the title is text\r\nbody\r\n",
    };
    for (const std::string& text : good)
        EXPECT_TRUE(checkArticleText(text).empty()) << ::testing::PrintToString(formatted(checkArticleText(text)));
}

TEST(KtbuildArticleChecks, ReportsEveryFaultAtOnce) {
    std::vector<std::string> faults = formatted(checkArticleText(
        "T\r\n\xEF'NINCS.TXT'a\xEF\xEF\r\n" + std::string(90, 'y') + "\r\nx\xEF\xEF\r\n\xEF\"HIANY.PCX\"\r\n"));
    // The four faults are expected in line order, which the indexed comparisons below rely on.
    ASSERT_EQ(faults.size(), 4u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0].rfind("issue/articles/11-01-01.TXT:2: ", 0), 0u);
    EXPECT_EQ(faults[1].rfind("issue/articles/11-01-01.TXT:3: ", 0), 0u);
    EXPECT_EQ(faults[2].rfind("issue/articles/11-01-01.TXT:4: ", 0), 0u);
    EXPECT_EQ(faults[3].rfind("issue/articles/11-01-01.TXT:5: ", 0), 0u);
}

// A complete issue of 370 entries with the fixed names at their places.
std::vector<ktb::IssueFile> fullIssue() {
    // An empty name marks a place not yet taken; the filler loop below depends on that, so the
    // fixed names and the buttons must be set first.
    std::vector<std::string> names(370);
    const std::pair<int, const char*> fixed[] = {
        {2, "MENUKEP.PCX"}, {5, "FOCIM.PCX"},  {22, "VLLOGO.PCX"},    {23, "OPTICSU.PCX"},
        {25, "BIZTOS.PCX"}, {26, "OPTIO.PCX"}, {30, "ZENEINK.TXT"},   {49, "HELP.TXT"},
        {366, "BOOKMARK.TXT"}, {367, "IMPRESUM.TXT"}, {369, "FOMENU.TXT"}, {370, "SEARCH.TXT"},
    };
    // Entries count from 1 and the vector from 0, so entry 369 is names[368].
    for (auto [entry, name] : fixed) names[size_t(entry) - 1] = name;
    int k = 0;
    // Eight buttons with two looks fill indices 5 to 20, which are entries 6 to 21. GOMB8KI.PCX
    // comes first and GOMB1BE.PCX last.
    for (int b = 8; b >= 1; --b)  // any order inside 6..21
        for (const char* look : {"KI", "BE"}) names[size_t(5 + k++)] = "GOMB" + std::to_string(b) + look + ".PCX";
    int n = 0;
    // The 12 fixed names and 16 buttons leave 342 places, filled with A1.TXT to A342.TXT. Entry 1
    // becomes A1.TXT, which the test of names and places uses for its duplicate.
    for (std::string& name : names)
        if (name.empty()) name = "A" + std::to_string(++n) + ".TXT";
    std::vector<ktb::IssueFile> files;
    for (const std::string& name : names) {
        if (name.ends_with(".PCX")) {
            // These three pictures are made 640 by 480; the others can be tiny.
            bool full = name == "MENUKEP.PCX" || name == "FOCIM.PCX" || name == "VLLOGO.PCX";
            files.push_back({name, plainPcx(full ? 640 : 4, full ? 480 : 3, 0)});
        } else if (name == "BOOKMARK.TXT") {
            // The blank lines make the page large enough for the bookmark check: the title line
            // takes 13 bytes and the halved maximum of CR LF pairs at most one byte less than the
            // maximum.
            files.push_back({name, bytesOf("K\x94nyvjelz\x93k\r\n" + repeated("\r\n", ktb::BookmarkPageMaximum / 2))});
        } else {
            files.push_back({name, bytesOf("Title\r\nbody\r\n")});
        }
    }
    return files;
}

TEST(KtbuildIssueChecks, AFullIssueWithTheFixedPlacesPasses) {
    EXPECT_TRUE(ktb::checkIssue(fullIssue(), {"KT#11_01.MOD"}, true).empty())
        << ::testing::PrintToString(formatted(ktb::checkIssue(fullIssue(), {}, true)));
}

TEST(KtbuildIssueChecks, NamesAndPlacesPointAtTheManifestLine) {
    std::vector<ktb::IssueFile> files = fullIssue();
    std::swap(files[368], files[100]);                   // FOMENU.TXT away from 369
    files[10].name = "A1.TXT";                           // a button gone, a name twice
    files[40].name = "lower.txt";
    files[41].name = "TOOLONGNAME.TXT";
    files[42].name = "A.B.C";
    ktb::IssueSources sources;
    sources.manifest = "issue/MANIFEST";
    for (size_t k = 0; k < files.size(); ++k) sources.lines.push_back(int(k) + 2);  // a comment on line 1
    std::vector<std::string> faults = formatted(ktb::checkIssueListed(files, {}, true, sources));
    // Whole messages are compared, wherever they stand in the list, so other faults do not disturb
    // the test. The capture is by reference: after faults is assigned again below, has() searches
    // the new list.
    auto has = [&](const std::string& text) {
        return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f == text; });
    };
    EXPECT_TRUE(has("issue/MANIFEST:370: FOMENU.TXT must be entry 369")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(has("issue/MANIFEST:12: name 'A1.TXT' is listed twice (first on line 2)"));
    EXPECT_TRUE(has("issue/MANIFEST:12: entries 6 to 21 are the button pictures GOMB1BE.PCX to GOMB8KI.PCX, not 'A1.TXT'"));
    EXPECT_TRUE(has("issue/MANIFEST:42: name 'lower.txt' is not upper case"));
    EXPECT_TRUE(has("issue/MANIFEST:43: name 'TOOLONGNAME.TXT' is longer than 12 characters"));
    EXPECT_TRUE(has("issue/MANIFEST:43: name 'TOOLONGNAME.TXT' is not an 8.3 name"));
    EXPECT_TRUE(has("issue/MANIFEST:44: name 'A.B.C' is not an 8.3 name"));

    // This drops SEARCH.TXT, the last entry. Neither fault expected below has a line number, since
    // one concerns the whole list and the other an entry that is no longer there.
    files.pop_back();
    faults = formatted(ktb::checkIssueListed(files, {}, true, sources));
    EXPECT_TRUE(has("issue/MANIFEST: 369 entries; the issue has exactly 370"));
    EXPECT_TRUE(has("issue/MANIFEST: SEARCH.TXT must be entry 370"));
}

TEST(KtbuildIssueChecks, BookmarkPageNeedsRoomForItsLargestPage) {
    // Ten filled slots: a 12-character name, a 60-character label and a
    // five-digit page number each.
    std::string slot = "\xEF" "4 #0: \xEF" "0\xEF'ABCDEFGH.TXT:65535'" + std::string(60, 'L') + ", 65535. OLDAL\xEF\xEF";
    std::string page = "K\x94nyvjelz\x93k\r\n" + std::string(31, ' ') + "\xEF" "4K\x94nyvjelz\x93k\xEF" "0\r\n\r\n\r\n\r\n";
    for (int j = 0; j < 10; ++j) page += slot + "\r\n";
    // A slot is 106 bytes and its CR LF makes 108; the heading lines take 67, so the sum is 67 +
    // 10 * 108 = 1147. A change to the layout of the page or to the constant alone fails here.
    EXPECT_EQ(page.size(), size_t(ktb::BookmarkPageMaximum));

    std::vector<ktb::IssueFile> files = fullIssue();
    // Entry 366 becomes 3 + 571 * 2 + 1 = 1146 bytes long, one less than the largest page needs.
    files[365].bytes = bytesOf("T\r\n" + repeated("\r\n", 571) + "x");
    // The unchanged issue passes, so the single fault below can come only from the shortened page.
    EXPECT_TRUE(ktb::checkIssue(fullIssue(), {}, true).empty());
    std::vector<std::string> faults = formatted(ktb::checkIssue(files, {}, true));
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("BOOKMARK.TXT has room for 1146 bytes"), std::string::npos) << faults[0];
}

} // namespace
