// The page viewer on fixture issues: pages, markup, colours, links, the
// header, the indicator, search hits and the window over long articles.
#include <gtest/gtest.h>

#include "common/state.h"
#include "reader_support.h"
#include "screen/pointer.h"

namespace {

using reader_test::ReaderTest;
using reader_test::article;
using reader_test::lineText;
using reader_test::numberedLines;
using reader_test::textCell;

// Drives kt::viewArticle on small issues built in memory and checks what it left on the screen and
// in the kt globals. A test installs its articles, queues keys with script where it needs them,
// and calls view, which runs until the input is used up or the viewer hands back a target. The
// drawn page is then decoded from video memory, while page, link and picture tables are read
// directly. Screen and globals carry over from one view to the next within a test, and several
// tests depend on that.
std::vector<ktb::IssueFile> withArticle(const std::vector<uint8_t>& bytes, const std::string& name = "CIKK.TXT") {
    return {{"FOMENU.TXT", article("Fomenu", {"menu"})}, {name, bytes}};
}

class ReaderPages : public ReaderTest {};

TEST_F(ReaderPages, ThirtySixLinesAreTwoPagesAndNothingFollows) {
    install(withArticle(article("Cim", numberedLines(36))));
    script("key PgDn\nkey PgDn");
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(kt::pageCount, 2);
    EXPECT_EQ(kt::currentPage, 2);  // the second PgDn found nothing after page 2
    EXPECT_EQ(lineText(1), "L19");
    EXPECT_EQ(lineText(18), "L36");
    EXPECT_EQ(reader_test::textAt(545, 71, 7), "002/002");
}

TEST_F(ReaderPages, LastLineWithoutLineEndIsShown) {
    install(withArticle(article("Cim", {"egy", "ketto", "utolso sor"}, false)));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(lineText(3), "utolso sor");
    EXPECT_EQ(lineText(4), "");
}

// The article is only a title and its CR LF, with no body bytes at all. It still has to count as
// page 1.
TEST_F(ReaderPages, EmptyBodyShowsOneEmptyPage) {
    install(withArticle(article("Cim", {})));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(kt::currentPage, 1);
    for (int l = 1; l <= 18; ++l) EXPECT_EQ(lineText(l), "") << "line " << l;
}

TEST_F(ReaderPages, OpeningAtPageThreeShowsLines37To54) {
    install(withArticle(article("Cim", numberedLines(90))));
    // Page 3 skips 2 * 18 = 36 lines and so starts at L37; 90 lines make the 5 pages in the
    // indicator.
    EXPECT_EQ(view("CIKK.TXT", 3), 70);
    EXPECT_EQ(kt::currentPage, 3);
    EXPECT_EQ(lineText(1), "L37");
    EXPECT_EQ(lineText(18), "L54");
    EXPECT_EQ(reader_test::textAt(545, 71, 7), "003/005");
}

// Page 0 is what view passes when a test names no page, so it must mean the same as an explicit 1.
TEST_F(ReaderPages, PageZeroAndOneBothOpenTheFirstPage) {
    install(withArticle(article("Cim", numberedLines(40))));
    for (uint16_t p : {0, 1}) {
        EXPECT_EQ(view("CIKK.TXT", p), 70);
        EXPECT_EQ(kt::currentPage, 1);
        EXPECT_EQ(lineText(1), "L1");
    }
}

TEST_F(ReaderPages, ShortLastPageClearsTheLinesOfThePageBefore) {
    std::vector<std::string> lines = numberedLines(23);
    lines[22] = std::string(80, 'x');  // a full-width last line stays visible
    install(withArticle(article("Cim", lines)));
    script("key PgDn");
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(lineText(4), "L22");
    // The line has 80 characters, but lineText decodes 78 columns by default, hence the shorter
    // expected text.
    EXPECT_EQ(lineText(5), std::string(78, 'x'));
    for (int l = 6; l <= 18; ++l) EXPECT_EQ(lineText(l), "") << "line " << l;
}

TEST_F(ReaderPages, PgUpFromAShortLastPageShowsTheFullPageBefore) {
    // Pages of 18, 18, 5 lines; the last one with and without its final CR LF.
    for (bool lastLineEnds : {true, false}) {
        install(withArticle(article("Cim", numberedLines(41), lastLineEnds)));
        script("key End");
        // End makes the viewer return a target instead of turning the page itself. The target and
        // the page to open come back through result and page, and the test then plays the caller
        // by opening them.
        ASSERT_EQ(view("CIKK.TXT"), -1);
        ASSERT_EQ(page, 3);
        script("key PgUp");
        // The copy of result is needed: view takes the name by reference and clears result first,
        // so passing result itself would open an empty name.
        EXPECT_EQ(view(std::string(result), page), 70);
        EXPECT_EQ(kt::currentPage, 2);
        EXPECT_EQ(lineText(1), "L19");
        EXPECT_EQ(lineText(18), "L36");
        script("key PgUp");
        EXPECT_EQ(view("CIKK.TXT", 2), 70);
        EXPECT_EQ(lineText(1), "L1");
    }
}

// Both ways of reading, through many windows of an article of ~150000 bytes.
class ReaderLongArticle : public ReaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReaderLongArticle, PagesForwardAndBackAcrossWindows) {
    const int lineCount = 18 * 120;
    std::vector<std::string> lines;
    // The dots after the number end it, so "sor 214." cannot be mistaken for the start of "sor
    // 2143.".
    for (int i = 1; i <= lineCount; ++i)
        lines.push_back("sor " + std::to_string(i) + std::string(55, '.') + std::to_string(i % 7));
    const std::vector<uint8_t> bytes = article("Hosszu", lines);
    ASSERT_GT(bytes.size(), 4 * 30000u);
    install(withArticle(bytes), GetParam());
    // The parameter asks for extended memory and LowMemoryMode is its opposite. Checking it here
    // makes sure each run really tests the way of reading it is named after.
    ASSERT_EQ(kt::LowMemoryMode, !GetParam());

    std::string keys;
    // 119 steps lead from page 1 to page 120, whose first line is 18 * 119 + 1 = 2143.
    for (int i = 0; i < 119; ++i) keys += "key PgDn\n";
    script(keys);
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(kt::currentPage, 120);
    EXPECT_EQ(lineText(1).substr(0, 9), "sor 2143.");
    EXPECT_EQ(lineText(18).substr(0, 9), "sor 2160.");

    // Seven rounds of 17 pages lead back through 103, 86, 69, 52, 35 and 18 to 1. Each round opens
    // the article afresh at the page the last one reached, so reading also starts from the middle
    // and not just from the top.
    for (int back = 0; back < 119; back += 17) {
        keys.clear();
        // currentPage does not change while the keys are being collected; it is the page where the
        // previous view ended. The condition therefore holds for the whole round or not at all.
        for (int i = 0; i < 17 && kt::currentPage > 1; ++i) keys += "key PgUp\n";
        const int expected = std::max(1, kt::currentPage - 17);
        script(keys);
        const uint16_t from = kt::currentPage;
        EXPECT_EQ(view("CIKK.TXT", from), 70);
        ASSERT_EQ(kt::currentPage, expected);
        const int first = 18 * (expected - 1) + 1;
        EXPECT_EQ(lineText(1).substr(0, 5 + std::to_string(first).size()), "sor " + std::to_string(first) + ".");
        EXPECT_EQ(lineText(18).substr(0, 5 + std::to_string(first + 17).size()),
                  "sor " + std::to_string(first + 17) + ".");
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ReaderLongArticle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ExtendedMemory" : "DataFile"; });

class ReaderMarkup : public ReaderTest {};

TEST_F(ReaderMarkup, EscapeBeforeALetterShowsTheLetterAndVanishes) {
    // 0x1A takes no cell, even right after an escape. The literals are split because a hex escape
    // in C++ takes in every hex digit that follows, and "\x1Ae" would be read as one number.
    install(withArticle(article("Cim", {"ab\xEFxcd", "\xEF\x1A" "e\x1A" "f"})));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(lineText(1), "abxcd");
    EXPECT_EQ(lineText(2), "ef");
}

TEST_F(ReaderMarkup, LinkHeadsAreReadAsWritten) {
    struct Case {
        std::string head;
        std::string target;
        uint16_t page;
    };
    const std::vector<Case> cases = {
        {"CIKK.TXT", "CIKK.TXT", 0},
        {"cikk.txt:3", "CIKK.TXT", 3},
        {"NAGYON-HOSSZU.TXT", "NAGYON-HOSSZ", 0},  // 17 characters cut to 12
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL", 0},     // 14 characters cut to 12
        {"ev.txt:  12", "EV.TXT", 12},  // page text with leading spaces
        {"X.TXT:abc", "X.TXT", 0},
        {"X.TXT:", "X.TXT", 0},
        {":5", ":5", 0},  // a colon first is part of the target
    };
    std::vector<std::string> lines;
    // Each case gets a line of its own, so link i + 1 stands on line i + 1. The table must stay
    // within 18 cases, as only the first page is shown and read back.
    for (const Case& c : cases) lines.push_back("\xEF'" + c.head + "'szoveg\xEF\xEF");
    install(withArticle(article("Cim", lines)));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    ASSERT_EQ(kt::linkCount, cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].head);
        // Entry 0 of the table is not used; links count from 1.
        const kt::LinkRecord& link = kt::links[i + 1];
        EXPECT_EQ(link.target, cases[i].target);
        EXPECT_EQ(link.page, cases[i].page);
        EXPECT_EQ(link.text, "szoveg");
        EXPECT_EQ(link.startLine, i + 1);
        EXPECT_EQ(link.startColumn, 0);
        // The end column is one past the text: "szoveg" covers cells 0 to 5.
        EXPECT_EQ(link.endColumn, 6);
        EXPECT_EQ(lineText(int(i) + 1), "szoveg");
    }
}

TEST_F(ReaderMarkup, UpperCasingOfHungarianTargetsMatchesTheArchive) {
    // The same mapping as the archive's name look-up.
    std::string lower = "\x82\xA2\x93\x81\xA1\xA0\xA3\x94\xFB";
    // The expected name is made with upperCaseChar itself, so the test checks that both places
    // agree and not what the mapping is. Nine characters stay below the cut at 12.
    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(kt::upperCaseChar(static_cast<uint8_t>(c)));
    install(withArticle(article("Cim", {"\xEF'" + lower + "'x\xEF\xEF"})));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    ASSERT_EQ(kt::linkCount, 1);
    EXPECT_EQ(kt::links[1].target, upper);
}

// In these lines code 0 shows as colour 100, 2 as 104, 3 as 105 and 4 as 106, while link text
// starts in 101.
TEST_F(ReaderMarkup, ColoursCarryAcrossPagesAndLinksRestoreThem) {
    std::vector<std::string> lines = numberedLines(18);
    lines[0] = "a\xEF" "2b\xEF" "3c";                        // the second code wins from c on
    lines[1] = "\xEF'X.TXT'li\xEF" "4nk\xEF\xEF" "d";         // code 4 inside the link, d back in colour 3
    lines[17] = "\xEF" "3vege";                             // page 1 ends in colour 3
    lines.push_back("folytatas");
    lines.push_back("\xEF" "0normal");
    install(withArticle(article("Cim", lines)));
    script("key PgDn");
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(lineText(1), "folytatas");
    // This line has no code of its own, so 105 can only come from the end of page 1.
    EXPECT_EQ(textCell(0, 1).foreground, 105);
    EXPECT_EQ(textCell(0, 2).foreground, 100);

    // With no keys queued the second view stays on page 1, whose colours are checked next.
    script("");
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(textCell(0, 1).foreground, 100);  // a
    EXPECT_EQ(textCell(1, 1).foreground, 104);  // b
    EXPECT_EQ(textCell(2, 1).foreground, 105);  // c
    EXPECT_EQ(textCell(0, 2).foreground, 101);  // l, inside the link
    EXPECT_EQ(textCell(2, 2).foreground, 106);  // n, after code 4
    EXPECT_EQ(textCell(4, 2).foreground, 105);  // d: the colour before the link
    EXPECT_EQ(kt::links[1].text, "li");  // only text in the link colour is the link's
}

TEST_F(ReaderMarkup, PictureCodeTakesNoCell) {
    install(withArticle(article("Cim", {"ab\xEF\"kep.pcx\"cd", "\xEF\"HOSSZU-NEVU-KEP.PCX\""})));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(lineText(1), "abcd");
    ASSERT_EQ(kt::pictureCount, 2);
    EXPECT_EQ(kt::pictures[1].name, "KEP.PCX");
    EXPECT_EQ(kt::pictures[1].x, 12 + 16);
    EXPECT_EQ(kt::pictures[1].y, 116);
    // Picture names are upper-cased and cut to 12 characters, as link targets are.
    EXPECT_EQ(kt::pictures[2].name, "HOSSZU-NEVU-");
    EXPECT_EQ(kt::pictures[2].y, 132);
}

TEST_F(ReaderMarkup, TablesStopAtTheirLimits) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "\xEF'A.TXT'\xEF\xEF\xEF\"B.PCX\"";
    install(withArticle(article("Cim", {many, "\xEF'X.TXT'" + std::string(100, 'y') + "\xEF\xEF"})));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(kt::linkCount, kt::MaxLinks);
    EXPECT_EQ(kt::pictureCount, kt::MaxPictures);
}

TEST_F(ReaderMarkup, LinkTextIsStoredUpTo80Characters) {
    install(withArticle(article("Cim", {"\xEF'X.TXT'" + std::string(100, 'y') + "\xEF\xEF"})));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    ASSERT_EQ(kt::linkCount, 1);
    EXPECT_EQ(kt::links[1].text, std::string(80, 'y'));
}

class ReaderHeader : public ReaderTest {};

TEST_F(ReaderHeader, TitlesAreCentredIntoSixtyCharacters) {
    struct Case {
        size_t length;
        size_t before;
        size_t drawn;
    };
    // The blanks before a title are half of 61 minus its length, rounded down: 10 and 11
    // characters both give 25. With 11 the drawn line is 25 + 11 + 26 = 62 cells, with 10 it is
    // 60.
    for (const Case& c : {Case{70, 0, 62}, Case{61, 0, 62}, Case{10, 25, 60}, Case{11, 25, 62}, Case{0, 30, 60}}) {
        SCOPED_TRACE(c.length);
        std::string title;
        for (size_t i = 0; i < c.length; ++i) title += static_cast<char>('A' + i % 26);
        install(withArticle(article(title, {"x"})));
        EXPECT_EQ(view("CIKK.TXT"), 70);
        // At most 61 characters of a title are drawn, one more than headerText keeps. This is why
        // the comparison with headerText below stops at 60.
        const std::string shown = title.substr(0, 61);
        ASSERT_EQ(kt::headerText.size(), 60u);
        EXPECT_EQ(kt::headerText.substr(0, c.before), std::string(c.before, ' '));
        EXPECT_EQ(kt::headerText.substr(c.before, std::min<size_t>(shown.size(), 60 - c.before)),
                  shown.substr(0, 60 - c.before));
        // The drawn line is 60 or 62 characters, in colour 106.
        std::string expected = std::string(c.before, ' ') + shown;
        expected += std::string(c.drawn - expected.size(), ' ');
        EXPECT_EQ(reader_test::textAt(30, 71, int(c.drawn)), expected);
        // An empty title leaves a blank cell here. With a single colour in the cell, cellAtPixels
        // reports the background as the foreground too, hence 0.
        EXPECT_EQ(reader_test::cellAtPixels(30 + 8 * int(c.before), 71).foreground, c.length ? 106 : 0);
    }
}

TEST_F(ReaderHeader, TitleTakesEscapesAsCharacters) {
    install(withArticle(article("a\xEF" "1b", {"x"})));
    EXPECT_EQ(view("CIKK.TXT"), 70);
    // The title is stored with blanks around it, so it is searched for and not compared whole.
    EXPECT_NE(kt::headerText.find("a\xEF" "1b"), std::string::npos);
}

class ReaderHighlight : public ReaderTest {};

// The term matches whatever the case of the text. In "Almafa alma" the hits are cells 0 to 3 and 7
// to 10, and the rest of the first word goes back to colour 100.
TEST_F(ReaderHighlight, TermIsColouredInNormalTextOnly) {
    install(withArticle(article("Cim", {"Almafa alma", "\xEF'X.TXT'Almafa\xEF\xEF", "\xEF" "1egy ALMA"})));
    kt::highlightTerm = "ALMA";
    EXPECT_EQ(view("CIKK.TXT"), 70);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(textCell(c, 1).foreground, 103) << c;
    EXPECT_EQ(textCell(4, 1).foreground, 100);
    EXPECT_EQ(textCell(5, 1).foreground, 100);
    for (int c = 7; c < 11; ++c) EXPECT_EQ(textCell(c, 1).foreground, 103) << c;
    for (int c = 0; c < 6; ++c) EXPECT_EQ(textCell(c, 2).foreground, 101) << c;
    // Code 1 outside a hit is drawn as normal text.
    EXPECT_EQ(textCell(0, 3).foreground, 100);
    EXPECT_EQ(textCell(4, 3).foreground, 103);
}

// "keresesek" matches only the second word, cells 8 to 16. "keres" must then match both words, at
// 0 to 4 and 8 to 12, and cells 13 and 14 must lose the colour the first view gave them.
TEST_F(ReaderHighlight, AShorterTermIsFoundWhereTheLongerOneStood) {
    install(withArticle(article("Cim", {"kereses keresesek"})));
    for (const std::string term : {"keresesek", "keres"}) {
        kt::highlightTerm = term;
        EXPECT_EQ(view("CIKK.TXT"), 70);
    }
    for (int c : {0, 1, 2, 3, 4, 8, 9, 10, 11, 12}) EXPECT_EQ(textCell(c, 1).foreground, 103) << c;
    for (int c : {5, 6, 13, 14}) EXPECT_EQ(textCell(c, 1).foreground, 100) << c;
}

// The article ends after "alm", so the term's fourth letter would lie beyond the last byte. A
// partial match at the end must not be coloured.
TEST_F(ReaderHighlight, AHitRunningPastTheArticleIsNone) {
    install(withArticle(article("Cim", {"xx alm"}, false)));
    kt::highlightTerm = "ALMA";
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(textCell(3, 1).foreground, 100);
}

} // namespace

namespace {

class ReaderButtons : public ReaderTest {};

// In these rows button 1 is pressed at history depth 0, button 2 on the last page, button 3 on the
// first page and button 4 in the menu article. 40 lines make three pages, which gives a first, a
// middle and a last one.
TEST_F(ReaderButtons, StatesFollowThePageAndTheArticle) {
    install({{"FOMENU.TXT", article("Fomenu", {"menu"})},
             {"CIKK.TXT", article("Cikk", numberedLines(40))},
             {"HELP.TXT", article("Help", {"x"})}});
    struct Case {
        const char* name;
        uint16_t page;
        int depth;
        bool b1, b2, b3, b4;
    };
    const Case cases[] = {
        {"FOMENU.TXT", 1, 0, true, true, true, true},    // one page: previous and next both pressed
        {"CIKK.TXT", 1, 0, true, false, true, false},
        {"CIKK.TXT", 2, 1, false, false, false, false},
        {"CIKK.TXT", 3, 1, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " page " + std::to_string(c.page));
        // view calls the viewer directly and no link is followed, so the depth has to be set by
        // hand before each run.
        kt::historyDepth = uint8_t(c.depth);
        EXPECT_EQ(view(c.name, c.page), 70);
        EXPECT_EQ(kt::buttonPressed[1], c.b1);
        EXPECT_EQ(kt::buttonPressed[2], c.b2);
        EXPECT_EQ(kt::buttonPressed[3], c.b3);
        EXPECT_EQ(kt::buttonPressed[4], c.b4);
    }
    // The help button keeps its state while the help text is open, and is
    // released by any other article.
    kt::drawButton(7, true);
    EXPECT_EQ(view("HELP.TXT"), 70);
    EXPECT_TRUE(kt::buttonPressed[7]);
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_FALSE(kt::buttonPressed[7]);
}

} // namespace
