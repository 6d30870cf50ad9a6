// The viewer's commands on fixture issues: the key table and its conditions,
// page moves with the link selection, history, bookmarks, the prompts, the
// volume keys and the blue screen of F10.
#include <gtest/gtest.h>

#include "pc/keyboard.h"

#include "common/state.h"
#include "jokes/jokes.h"
#include "pc/console.h"
#include "reader_support.h"

namespace {

using reader_test::ReaderTest;
using reader_test::article;
using reader_test::lineText;
using reader_test::numberedLines;
using reader_test::textAt;

// Lines of page p carry three links each, to A.TXT, B.TXT and C.TXT.
std::vector<std::string> linkedLines(int pages) {
    std::vector<std::string> lines;
    // A page holds 18 lines. The lines below the three links carry their page and line number, as
    // in P2L4, so a test can tell from the screen which page is shown.
    for (int p = 1; p <= pages; ++p)
        for (int l = 1; l <= 18; ++l) {
            if (l <= 3) {
                const char target = static_cast<char>('A' + l - 1);
                // The target between the apostrophes is an article and a page: link 2 on page 3
                // leads to B.TXT:3. Only the text after it is shown, here "oldal 3 link 2".
                lines.push_back("\xEF'" + std::string(1, target) + ".TXT:" + std::to_string(p) + "'oldal " +
                                std::to_string(p) + " link " + std::to_string(l) + "\xEF\xEF");
            } else {
                lines.push_back("P" + std::to_string(p) + "L" + std::to_string(l));
            }
        }
    return lines;
}

std::vector<ktb::IssueFile> commandIssue() {
    // FOMENU, HELP, ZENEINK, BOOKMARK and SEARCH must exist under these names because keys and
    // prompts lead to them. CIKK has seven pages for the paging tests, while C has five lines
    // without links for the commands that need a link or a second page.
    return {
        {"FOMENU.TXT", article("Fomenu", linkedLines(1))},
        {"CIKK.TXT", article("Cikk", linkedLines(7))},
        {"A.TXT", article("A cikk", linkedLines(2))},
        {"B.TXT", article("B cikk", linkedLines(2))},
        {"C.TXT", article("C cikk", numberedLines(5))},
        {"HELP.TXT", article("Segitseg", numberedLines(20))},
        {"ZENEINK.TXT", article("Zenek", numberedLines(3))},
        {"BOOKMARK.TXT", article("Konyvjelzok", numberedLines(3))},
        {"SEARCH.TXT", article("Kereses", linkedLines(1))},
    };
}

// In these tests view() returns -1 when a command left the article, with the target in result,
// page and link. It returns 70 when the input ran out while the viewer was still waiting, and
// result is then empty.
class ReaderCommands : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        install(commandIssue());
    }
    // The keys are only queued here, in the order given; the viewer reads them once view() runs.
    void keys(std::initializer_list<const char*> names) {
        for (const char* n : names) key(n);
    }
};

TEST_F(ReaderCommands, KeysWhoseConditionFailsDoNothing) {
    struct Case {
        const char* article;
        uint16_t page;
        const char* key;
    };
    // Each key meets the one situation in which it has nothing to do: forward on the last page,
    // back on the first, a jump to the article already open, Enter without links, Backspace with
    // an empty history, or 5 with no bookmark set.
    const Case cases[] = {
        {"CIKK.TXT", 7, "PgDn"}, {"CIKK.TXT", 7, "Right"}, {"CIKK.TXT", 1, "PgUp"}, {"CIKK.TXT", 1, "Left"},
        {"CIKK.TXT", 1, "Home"}, {"CIKK.TXT", 7, "End"},   {"HELP.TXT", 1, "F1"},   {"HELP.TXT", 1, "?"},
        {"ZENEINK.TXT", 1, "F4"}, {"FOMENU.TXT", 1, "F"},  {"FOMENU.TXT", 1, "f"},  {"BOOKMARK.TXT", 1, "`"},
        {"C.TXT", 1, "Enter"},   {"CIKK.TXT", 1, "Backspace"}, {"C.TXT", 1, "u"},   {"CIKK.TXT", 1, "x"},
        {"CIKK.TXT", 1, "5"},     {"CIKK.TXT", 1, "F3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.article) + " " + c.key);
        kt::historyDepth = 0;
        key(c.key);
        EXPECT_EQ(view(c.article, c.page), 70);
        EXPECT_EQ(kt::currentPage, c.page);
        EXPECT_EQ(kt::historyDepth, 0);
        EXPECT_EQ(result, "");
    }
}

TEST_F(ReaderCommands, CommandsThatLeaveReturnTheirTarget) {
    struct Case {
        const char* key;
        const char* target;
        uint16_t page, link;
        int depth;  // history entries afterwards
    };
    // Opened at page 3 with link 2 selected.
    const Case cases[] = {
        {"F1", "HELP.TXT", 0, 0, 1},      {"?", "HELP.TXT", 0, 0, 1},    {"F4", "ZENEINK.TXT", 0, 0, 1},
        {"F", "FOMENU.TXT", 0, 0, 1},     {"f", "FOMENU.TXT", 0, 0, 1},  {"`", "BOOKMARK.TXT", 0, 0, 1},
        {"O", "_OPTIONS", 3, 2, 1},       {"o", "_OPTIONS", 3, 2, 1},    {"Esc", "_EXIT", 3, 2, 1},
        {"End", "CIKK.TXT", 7, 0, 0},     {"Enter", "B.TXT", 3, 0, 1},   {"F2", "CIKK.TXT", 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The history is global, so each case empties it to make the depth afterwards count only
        // its own entry.
        kt::historyDepth = 0;
        key(c.key);
        EXPECT_EQ(view("CIKK.TXT", 3, 2), -1);
        EXPECT_EQ(result, c.target);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(link, c.link);
        EXPECT_EQ(kt::historyDepth, c.depth);
        // Entries are counted from 1, so the first one pushed is history[1]. It holds the place
        // that was left, not the target. End and F2 stay in the same article and push nothing.
        if (c.depth == 1) {
            EXPECT_EQ(kt::history[1].name, "CIKK.TXT");
            EXPECT_EQ(kt::history[1].page, 3);
            EXPECT_EQ(kt::history[1].link, 2);
        }
    }
}

TEST_F(ReaderCommands, PagingSelectsTheFirstLinkForwardAndTheLastBackward) {
    // Link 2 is selected at the start, so finding link 1 afterwards shows that the selection was
    // set anew and not carried over.
    keys({"PgDn"});
    EXPECT_EQ(view("CIKK.TXT", 1, 2), 70);
    EXPECT_EQ(kt::currentPage, 2);
    EXPECT_EQ(kt::selectedLink, 1);

    // From page 2 it ends on the first page, and page 7 is the last. Every page of CIKK has three
    // links, so the last one is number 3.
    for (uint16_t from : {2, 7}) {
        SCOPED_TRACE(from);
        keys({"PgUp"});
        EXPECT_EQ(view("CIKK.TXT", from), 70);
        EXPECT_EQ(kt::currentPage, from - 1);
        EXPECT_EQ(lineText(1), "oldal " + std::to_string(from - 1) + " link 1");
        EXPECT_EQ(kt::selectedLink, 3);
    }

    // Home moves within the running viewer and view() keeps waiting, whereas End leaves with -1
    // and has the article opened again.
    keys({"Home"});
    EXPECT_EQ(view("CIKK.TXT", 5, 3), 70);
    EXPECT_EQ(kt::currentPage, 1);
    EXPECT_EQ(kt::selectedLink, 1);
    EXPECT_EQ(lineText(4), "P1L4");
}

TEST_F(ReaderCommands, BackspaceWalksThroughTheLinksFollowed) {
    // As the navigation loop does, each result is opened in turn.
    struct Step {
        const char* name;
        uint16_t page;
        uint16_t link;
    };
    // Each step's link leads to the next step's article and page: link 1 on page 2 of CIKK is
    // A.TXT:2, link 2 there is B.TXT:2, and link 3 there leads to C.
    const Step steps[] = {{"CIKK.TXT", 2, 1}, {"A.TXT", 2, 2}, {"B.TXT", 2, 3}};
    for (const Step& s : steps) {
        key("Enter");
        ASSERT_EQ(view(s.name, s.page, s.link), -1);
    }
    EXPECT_EQ(result, "C.TXT");
    EXPECT_EQ(kt::historyDepth, 3);
    // Copied because the next view() sets result, page and link anew.
    std::string at = result;
    uint16_t atPage = page, atLink = link;
    // The steps are undone from the last to the first, so B, A and CIKK come back in turn. Going
    // back pushes nothing, or the depth could not fall from 3 to 0.
    for (int i = 2; i >= 0; --i) {
        key("Backspace");
        ASSERT_EQ(view(at, atPage, atLink), -1);
        EXPECT_EQ(result, steps[i].name);
        EXPECT_EQ(page, steps[i].page);
        EXPECT_EQ(link, steps[i].link);
        at = result;
        atPage = page;
        atLink = link;
    }
    EXPECT_EQ(kt::historyDepth, 0);
    // Reopened with the link it had, the page shows that link selected.
    EXPECT_EQ(view(at, atPage, atLink), 70);
    EXPECT_EQ(kt::selectedLink, 1);
}

TEST_F(ReaderCommands, HistoryKeepsTheLatestTwenty) {
    // The 21st entry pushes out the oldest, P1, so the pops below give P21 down to P2.
    for (int i = 1; i <= 21; ++i) kt::pushHistory("P" + std::to_string(i) + ".TXT", uint16_t(i), uint8_t(i));
    EXPECT_EQ(kt::historyDepth, 20);
    for (int i = 21; i >= 2; --i) {
        std::string name;
        uint16_t p = 0, l = 0;
        kt::popHistory(name, p, l);
        EXPECT_EQ(name, "P" + std::to_string(i) + ".TXT");
        EXPECT_EQ(p, i);
        EXPECT_EQ(l, i);
    }
    EXPECT_EQ(kt::historyDepth, 0);
    // Values that no entry holds, so any write by the pop on an empty history would be noticed.
    std::string name = "SAME";
    uint16_t p = 9, l = 9;
    kt::popHistory(name, p, l);  // empty: nothing taken
    EXPECT_EQ(name, "SAME");
    kt::pushHistory("NAGYON-HOSSZU-NEV.TXT", 1, 1);
    // Names are cut to 12 characters, the length of a DOS name with eight characters, a dot and
    // three more.
    EXPECT_EQ(kt::history[1].name, "NAGYON-HOSSZ");
}

TEST_F(ReaderCommands, BookmarkSetAndRecalled) {
    // Alt with a digit stores the place in that slot and the digit alone recalls it. Both are read
    // in one view, so the recall finds its own page already open and pushes no history.
    keys({"Alt-3", "3"});
    EXPECT_EQ(view("CIKK.TXT", 4, 2), 70);  // the same page: 3 does nothing
    EXPECT_EQ(kt::historyDepth, 0);
    EXPECT_EQ(kt::bookmarks[3].name, "CIKK.TXT");
    EXPECT_EQ(kt::bookmarks[3].page, 4);
    EXPECT_EQ(kt::bookmarks[3].link, 2);
    EXPECT_EQ(kt::bookmarks[3].label, kt::headerText);
    EXPECT_EQ(kt::bookmarks[3].label.size(), 60u);

    // From page 1 of the same article the bookmark is a real move: it leaves the viewer and,
    // unlike End, records the place left.
    key("3");
    EXPECT_EQ(view("CIKK.TXT", 1), -1);
    EXPECT_EQ(result, "CIKK.TXT");
    EXPECT_EQ(page, 4);
    EXPECT_EQ(link, 2);
    EXPECT_EQ(kt::historyDepth, 1);
    EXPECT_EQ(view(std::string(result), page, link), 70);
    EXPECT_EQ(kt::selectedLink, 2);

    // Slot 0 is an ordinary slot as well, and this time the recall comes from another article.
    keys({"Alt-0"});
    EXPECT_EQ(view("A.TXT", 2, 3), 70);
    key("0");
    EXPECT_EQ(view("FOMENU.TXT"), -1);
    EXPECT_EQ(result, "A.TXT");
    EXPECT_EQ(page, 2);
    EXPECT_EQ(link, 3);

    // The search page cannot be bookmarked: both keys are read, but their slots stay empty.
    keys({"Alt-5", "Alt-9"});
    EXPECT_EQ(view("SEARCH.TXT"), 70);
    EXPECT_TRUE(kt::bookmarks[5].name.empty());
    EXPECT_TRUE(kt::bookmarks[9].name.empty());
}

class ReaderPagePrompt : public ReaderCommands {};

TEST_F(ReaderPagePrompt, TypedNumbersOpenPagesOrAreRefused) {
    struct Case {
        std::vector<const char*> keys;
        int status;           // -1: a page was chosen
        uint16_t page;        // the page chosen
        const char* field;    // the field shown while waiting
    };
    // The field holds three digits, right-aligned, and a fourth is dropped. Leading zeros show as
    // blanks but do no harm, so 0 0 5 opens page 5. CIKK has seven pages, so 9 empties the field
    // and the prompt stays open.
    const std::vector<Case> cases = {
        {{"u", "0", "0", "5", "Enter"}, -1, 5, nullptr},
        {{"u", "0", "5", "Enter"}, -1, 5, nullptr},
        {{"u", "Up", "F1", "6", "Enter"}, -1, 6, nullptr},  // extended keys add nothing
        {{"u", "Enter"}, -1, 0, nullptr},                   // nothing typed: the first page
        {{"u", "9", "Enter"}, 70, 0, "   "},                // above the page count: emptied
        {{"u", "1", "2", "3", "4"}, 70, 0, "123"},
        {{"u", "4", "2", "Backspace"}, 70, 0, "  4"},
        {{"u", "0", "0"}, 70, 0, "   "},
        {{"u", "3", "Enter"}, 70, 0, "  3"},  // the page shown: closes, the page stays
        {{"u", "5", "Esc"}, 70, 0, "  5"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const char* k : c.keys) trace += std::string(k) + " ";
        SCOPED_TRACE(trace);
        for (const char* k : c.keys) key(k);
        // The prompt polls the keyboard once more to drop what waits; with
        // the input used up that poll must not end the run.
        endWhenInputUsedUp(c.status != -1);
        // The view starts on page 3 with link 2, so typing 3 names the page shown. A chosen page
        // comes back with link 0 and adds no history.
        EXPECT_EQ(view("CIKK.TXT", 3, 2), c.status);
        EXPECT_EQ(kt::historyDepth, 0);
        if (c.status == -1) {
            EXPECT_EQ(result, "CIKK.TXT");
            EXPECT_EQ(page, c.page);
            EXPECT_EQ(link, 0);
        } else {
            EXPECT_EQ(result, "");
            EXPECT_EQ(kt::currentPage, 3);
            EXPECT_EQ(textAt(545, 71, 3), c.field);
            EXPECT_EQ(textAt(30, 71, 60), kt::PagePromptText);
        }
    }
}

TEST_F(ReaderPagePrompt, TextIsSixtyCharactersInTheProgramsCodePage) {
    const std::string text = kt::PagePromptText;
    // The prompt is as long as the 60-character header and is drawn in its place, so a shorter
    // text would leave old letters standing.
    EXPECT_EQ(text.size(), 60u);
    // Byte A0 is the á of the DOS code page. The escape ends before the n, which is not a hex
    // digit.
    EXPECT_EQ(text.substr(18, 25), "H\xA0nyadik oldalra ugorjak?");
}

TEST_F(ReaderPagePrompt, KeysTypedAfterThePromptAreDropped) {
    // Enter on the page shown ends the prompt; the PgDn typed ahead behind it
    // is still in the buffer then and is discarded.
    for (pc::BiosKey k : {pc::BiosKey{'u', 0x16}, pc::BiosKey{'3', 0x04}, pc::BiosKey{13, 0x1C},
                          pc::BiosKey{0, 0x51}})
        pc::pushKey(k);
    // If the PgDn were still read, the page below would be 4.
    EXPECT_EQ(view("CIKK.TXT", 3), 70);
    EXPECT_EQ(kt::currentPage, 3);
}

class ReaderSearchPrompt : public ReaderCommands {};

TEST_F(ReaderSearchPrompt, EnterSearchesForWhatWasTyped) {
    key("k");
    typeText("alma");
    // Up and F1 add nothing to the text. Backspace takes off the last a and the next key puts it
    // back, so "alma" is what Enter searches for.
    keys({"Up", "F1", "Backspace", "a", "Enter"});
    EXPECT_EQ(view("CIKK.TXT", 2, 3), -1);
    EXPECT_EQ(result, "SEARCH.TXT");
    EXPECT_EQ(page, 0);
    EXPECT_EQ(link, 0);
    EXPECT_EQ(kt::lastSearchText, "alma");
    // The highlight is for the articles opened next and can be cleared on the way, while
    // lastSearchText keeps the words so that the search page can set it again.
    EXPECT_EQ(kt::highlightTerm, "alma");
    ASSERT_EQ(kt::historyDepth, 1);
    // The entry holds the page and link from which the search was started, so Backspace can return
    // there.
    EXPECT_EQ(kt::history[1].page, 2);
    EXPECT_EQ(kt::history[1].link, 3);
    const std::string label = "Keres\x82s: alma";
    EXPECT_NE(kt::headerText.find(label), std::string::npos);
    EXPECT_EQ(textAt(270, 220, 10), "Keresem...");
    EXPECT_EQ(lineText(1), "");  // the text area is emptied
}

TEST_F(ReaderSearchPrompt, KeepsAtMost61Characters) {
    key("k");
    // Nine of the 70 characters are too many and are dropped, yet the Enter after them still
    // starts the search.
    typeText(std::string(70, 'x'));
    key("Enter");
    EXPECT_EQ(view("CIKK.TXT"), -1);
    EXPECT_EQ(kt::lastSearchText, std::string(61, 'x'));
}

TEST_F(ReaderSearchPrompt, EscapeRestoresTheHeader) {
    key("k");
    typeText("abc");
    key("Esc");
    EXPECT_EQ(view("CIKK.TXT"), 70);
    // Four letters in a field of 60 leave 28 blanks on either side. Both the stored header and the
    // one on the screen must be back.
    const std::string header = "                            Cikk                            ";
    EXPECT_EQ(kt::headerText, header);
    EXPECT_EQ(textAt(30, 71, 60), header);
    EXPECT_EQ(kt::historyDepth, 0);
    EXPECT_EQ(result, "");
}

TEST_F(ReaderSearchPrompt, HighlightFollowsLinksFromTheSearchPageOnly) {
    // The two terms differ, so the value found afterwards tells that the link took it from
    // lastSearchText.
    kt::lastSearchText = "oldal";
    kt::highlightTerm = "valami";
    key("Enter");
    EXPECT_EQ(view("SEARCH.TXT"), -1);
    EXPECT_EQ(result, "A.TXT");
    EXPECT_EQ(kt::highlightTerm, "oldal");
    key("PgDn");  // moving leaves it
    EXPECT_EQ(view("A.TXT"), 70);
    EXPECT_EQ(kt::highlightTerm, "oldal");
    // This link starts from an ordinary article, so it clears the highlight instead of renewing
    // it.
    key("Enter");
    EXPECT_EQ(view("A.TXT"), -1);
    EXPECT_EQ(kt::highlightTerm, "");
}

TEST_F(ReaderCommands, VolumeStopsAtItsLimits) {
    kt::musicVolume = 63;
    // One press reaches 64 and the other two must change nothing; without the stop the volume
    // would be 66.
    keys({"+", "+", "+"});
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(kt::musicVolume, 64);
    kt::musicVolume = 1;
    keys({"-", "-", "-"});
    EXPECT_EQ(view("CIKK.TXT"), 70);
    EXPECT_EQ(kt::musicVolume, 0);
}

TEST_F(ReaderCommands, F10ShowsTheBlueScreenUntilAltQ) {
    // On the blue screen Esc, Enter and F1 lose their usual commands; had one of them worked,
    // view() would have returned -1.
    keys({"F10", "Esc", "Enter", "a", "F1"});
    EXPECT_EQ(view("CIKK.TXT", 2, 3), 70);  // still waiting on the blue screen
    EXPECT_EQ(pc::consoleCell(37, 4).character, ' ');
    EXPECT_EQ(pc::consoleCell(38, 4).character, 'W');
    EXPECT_EQ(pc::consoleCell(38, 4).attribute, 0x71);
    // The upper four bits of a text attribute are the background, and 1 there is blue. 0x1F is
    // white on blue, and 0x71 is the reverse, blue on light grey.
    EXPECT_EQ(pc::consoleCell(0, 0).attribute & 0xF0, 0x10);
    EXPECT_EQ(pc::consoleCell(5, 8).character, 'V');
    EXPECT_EQ(pc::consoleCell(5, 8).attribute, 0x1F);
    EXPECT_EQ(pc::consoleCell(9, 10).character, '*');
    EXPECT_EQ(pc::consoleCell(27, 10).character, 0xFB);  // the ű of "billentyűvel"
    EXPECT_EQ(pc::whereX(), 24 + 32 + 1);
    EXPECT_EQ(pc::whereY(), 21);
    // The cells hold one code page byte for each character, but this output is UTF-8, so accented
    // words can be looked for as they are written here.
    const std::string utf8 = consoleOutput();
    EXPECT_NE(utf8.find("Valószínüleg folytathatja."), std::string::npos);
    EXPECT_NE(utf8.find("a számítógépet. Ekkor mindegyik alkalmazás el nem mentett"), std::string::npos);

    kt::historyDepth = 0;
    // Esc is ignored again, and only Alt-Q ends the wait. The viewer then leaves with its own
    // article, page and link as the target, so the page is opened anew where it was, without a
    // history entry.
    keys({"F10", "Esc", "Alt-Q"});
    EXPECT_EQ(view("CIKK.TXT", 2, 3), -1);
    EXPECT_EQ(result, "CIKK.TXT");
    EXPECT_EQ(page, 2);
    EXPECT_EQ(link, 3);
    EXPECT_EQ(kt::historyDepth, 0);
    // The blue screen is in text mode, so the graphics mode has to be set again before the article
    // can be drawn.
    EXPECT_EQ(pc::videoMode(), pc::VideoMode::Vesa101);
}

} // namespace
