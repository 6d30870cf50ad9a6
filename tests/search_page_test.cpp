// The full-text search: the page it writes, byte for byte, its directory
// entry, the match rule against a plain byte-by-byte reading of it, and both
// storage modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "common/state.h"
#include "reader_support.h"
#include "reader/search.h"

namespace {

using reader_test::ReaderTest;

// Both conversions copy byte for byte. The texts hold bytes above 0x7F in the issue's own
// character set, not UTF-8.
std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string textOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The byte that opens a markup code in a stored text: E + "4" stands before a figure of the
// summary and E + "0" after it.
const std::string E = "\xEF";
const std::string CRLF = "\r\n";

// The stored page of an entry, read back through the archive in either mode.
std::string storedFile(const std::string& name) {
    // Entries count from 1, so 0 means not found and gives an empty string.
    const int entry = kt::findEntry(name);
    if (entry == 0) return {};
    std::vector<uint8_t> bytes(size_t(kt::ArchiveDirectory[entry].size));
    // An empty entry is not read, since the data pointer of an empty vector may be null.
    if (!bytes.empty()) kt::readArchiveBytes(entry, 0, bytes.data(), uint32_t(bytes.size()));
    return textOf(bytes);
}

// Title, CR LF, then body lines each ended by CR LF.
std::vector<uint8_t> articleOf(const std::string& title, const std::vector<std::string>& lines) {
    return reader_test::article(title, lines);
}

std::vector<std::string> filler(int n, const std::string& tag = "sor") {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back(tag + " " + std::to_string(i));
    return lines;
}

// The heading lines 1 to 3 of a page for the term, as typed.
std::string pageHead(const std::string& term) {
    const std::string heading = "Keres\x82s: " + term;
    const size_t n = heading.size();
    // Centres in 60 columns. "zene" makes a heading of 13 bytes: 24 spaces go before it and 25
    // after, 62 in all, and the cut to 60 leaves 23 after. An even length comes out at 60 without
    // the cut. The heading must not exceed 61 bytes, or the unsigned subtraction wraps.
    const size_t pad = (61 - n) / 2;
    const std::string centred = (std::string(pad, ' ') + heading + std::string(pad + n % 2, ' ')).substr(0, 60);
    return heading + CRLF + std::string(11, ' ') + E + "4" + centred + E + "0" + CRLF + CRLF;
}

// The leading CR LF makes the blank line between the results and the totals.
std::string summary(int hits, int pages, int articles) {
    return CRLF + "       \x99sszesen " + E + "4" + std::to_string(hits) + E + "0 tal\xA0lat, " + E + "4" +
           std::to_string(pages) + E + "0 oldalon, " + E + "4" + std::to_string(articles) + E +
           "0 k\x81l\x94nb\x94z\x93 cikkben." + CRLF;
}

// The link target, name and page, stands between the quotes after E, and the doubled E ends the
// link text. The count after it is therefore not part of the link.
std::string resultLine(const std::string& name, int page, const std::string& field52, int count) {
    const std::string p = std::to_string(page);
    return E + "'" + name + ":" + p + "'" + field52 + "  " + p + ".OLDAL" + E + E + ": " + std::to_string(count) +
           " tal\xA0lat" + CRLF;
}

// A title centred by hand into 52 columns.
std::string centred52(const std::string& t) {
    // An odd remainder goes to the right: a title of 13 bytes gets 19 spaces before and 20 after.
    // Titles longer than 52 bytes must not be passed, as the subtraction is unsigned.
    const size_t before = (52 - t.size()) / 2;
    return std::string(before, ' ') + t + std::string(52 - before - t.size(), ' ');
}

// The demo issue's fixed names around a handful of articles: every name
// that is never searched holds the term, so a wrong exclusion shows.
std::vector<ktb::IssueFile> zeneIssue() {
    std::vector<std::string> a = filler(40);
    a[1] = "egy zene itt";          // body line 2: page 1
    a[19] = "ZENE es meg Zene";     // body line 20: page 2
    std::vector<std::string> c = filler(5);
    std::vector<ktb::IssueFile> files;
    files.push_back({"MENUKEP.PCX", bytesOf("zene zene zene")});
    files.push_back({"11-01-01.TXT", articleOf("Zene a h\xA0zban", a)});
    files.push_back({"11-01-02.TXT", articleOf("Semmi", filler(3))});
    // The term stands in this title and nowhere in the body, so the article adds to the total
    // without getting a result line.
    files.push_back({"11-01-03.TXT", articleOf("A zene csak itt", c)});
    files.push_back({"KILEP.TXT", articleOf("Kilep", {"zene"})});
    files.push_back({"IMPRESUM.TXT", articleOf("Impresszum", {"zene"})});
    std::vector<uint8_t> bookmark = articleOf("Konyvjelzok", {"zene"});
    bookmark.resize(3834, ' ');
    files.push_back({"BOOKMARK.TXT", bookmark});
    files.push_back({"SEARCH.TXT", articleOf("Kereses", {"zene", "zene"})});
    return files;
}

// The parameter chooses the storage: true keeps a copy of the issue in extended memory, false
// works on the data file.
class SearchPage : public ReaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SearchPage, ByteForByteWithTitlesLinksAndSummary) {
    install(zeneIssue(), GetParam());
    kt::searchIssue("zene");
    // The body of the first article has one hit on page 1 and two on page 2, and two titles add
    // one each. That gives 5 hits, 2 pages and 1 article. The titles are listed in capitals,
    // accents included.
    const std::string expected = pageHead("zene") +
                                 resultLine("11-01-01.TXT", 1, centred52("ZENE A H\x8FZBAN"), 1) +
                                 resultLine("11-01-01.TXT", 2, centred52("ZENE A H\x8FZBAN"), 2) +
                                 summary(5, 2, 1);  // the two title hits count in the total only
    EXPECT_EQ(storedFile("SEARCH.TXT"), expected);
    const kt::DirectoryEntry& e = kt::ArchiveDirectory[kt::findEntry("SEARCH.TXT")];
    EXPECT_EQ(e.size, int32_t(expected.size()));
    EXPECT_EQ(e.pages, 1);
    EXPECT_EQ(kt::highlightTerm, "zene");
    EXPECT_EQ(kt::lastSearchText, "zene");
    // The header line is the centred heading without its codes: the offset skips 13 heading bytes,
    // CR LF, 11 spaces and the two bytes of E + "4".
    EXPECT_EQ(kt::headerText, pageHead("zene").substr(13 + 2 + 11 + 2, 60));
    // Three articles of the issue are searchable; the picture and the four fixed text files do not
    // count.
    EXPECT_EQ(reader_test::textAt(545, 71, 7), "003/003");  // the progress ran to the end
}

TEST_P(SearchPage, ItsLinksOpenThePagesWithHits) {
    install(zeneIssue(), GetParam());
    kt::searchIssue("zene");
    EXPECT_EQ(view("SEARCH.TXT"), 70);
    // Links are numbered from 1, one for each result line.
    ASSERT_EQ(kt::linkCount, 2);
    EXPECT_EQ(kt::links[1].target, "11-01-01.TXT");
    EXPECT_EQ(kt::links[1].page, 1);
    EXPECT_EQ(kt::links[2].page, 2);
    EXPECT_EQ(kt::links[2].text, centred52("ZENE A H\x8FZBAN") + "  2.OLDAL");
    EXPECT_EQ(reader_test::lineText(4), centred52("ZENE A H\x8FZBAN") + "  2.OLDAL: 2 tal\xA0lat");
    // Moves from the first link to the second, so Enter must lead to page 2.
    key("Down");
    key("Enter");
    EXPECT_EQ(view("SEARCH.TXT"), -1);
    EXPECT_EQ(result, "11-01-01.TXT");
    EXPECT_EQ(page, 2);
    EXPECT_EQ(kt::highlightTerm, "zene");
}

TEST_P(SearchPage, CaseBlindForLettersAndAccentsHeaderAsTyped) {
    std::vector<std::string> body = filler(3);
    body[0] = "\x8Frv\xA1zt\x93r\x81 t\x81k\x94rf\xA3r\xA2g\x82p";  // Árvíztűrő tükörfúrógép, mixed
    std::vector<ktb::IssueFile> files = zeneIssue();
    // Inserted right after the picture, which puts this article ahead of the other results.
    files.insert(files.begin() + 1, {"11-02-01.TXT", articleOf("Viz", body)});
    install(files, GetParam());
    std::string first;
    // The same word in lower case, in capitals and mixed; the heading must repeat the spelling as
    // typed.
    for (const std::string term : {"\xA0rv\xA1zt\x93r\x81", "\x8FRV\x8DZT\xA7R\x9A", "\x8Frv\xA1Zt\xA7r\x81"}) {
        kt::searchIssue(term);
        const std::string page = storedFile("SEARCH.TXT");
        ASSERT_EQ(page.substr(0, 9 + term.size() + 2), "Keres\x82s: " + term + CRLF);
        // Cutting at the first blank line drops both headings, the part that differs between
        // spellings, so the rest can be compared directly.
        const std::string rest = page.substr(page.find(CRLF + CRLF));
        EXPECT_NE(rest.find("11-02-01.TXT:1'"), std::string::npos);
        // The code E + "4" followed by the number 1: one page with a hit.
        EXPECT_NE(rest.find(E + "41" + E + "0 oldalon"), std::string::npos);
        if (first.empty()) first = rest;
        EXPECT_EQ(rest, first);
    }
}

TEST_P(SearchPage, NoRetryAfterAMismatchAndNoMatchAcrossLinesOrCodes) {
    const std::vector<std::string> body = {"xAAABx", "kor", "te", "zen" + E + "1e", "yCCD"};
    std::vector<ktb::IssueFile> files = zeneIssue();
    files.insert(files.begin() + 1, {"11-02-01.TXT", articleOf("Viz", body)});
    install(files, GetParam());
    struct Case {
        std::string term;
        int hits;
    };
    // After a mismatch the scan starts over with the next byte and does not try the failing byte
    // as a first letter. In "xAAABx" the term AAB fails on the third A, which is then lost, so
    // there are 0 hits. For AB the second A fails, the third begins a new match and the B
    // completes it.
    for (const Case& c : std::vector<Case>{{"AAB", 0}, {"AAAB", 1}, {"AB", 1}, {"CD", 0}, {"CCD", 1}, {"korte", 0}, {"kor", 1},
                                           {"zene", 5}}) {
        kt::searchIssue(c.term);
        const std::string page = storedFile("SEARCH.TXT");
        // The E after the number closes it, so an expected 1 cannot match the start of a larger
        // count.
        EXPECT_NE(page.find("\x99sszesen " + E + "4" + std::to_string(c.hits) + E), std::string::npos)
            << c.term;
    }
}

TEST_P(SearchPage, EmptyTermGivesThreeZeros) {
    install(zeneIssue(), GetParam());
    kt::searchIssue("");
    EXPECT_EQ(storedFile("SEARCH.TXT"), pageHead("") + summary(0, 0, 0));
}

TEST_P(SearchPage, LongTitlesAreCutAndKeepTheirMarkupBytes) {
    // The title is 69 bytes long: 9 up to the space, then 60 q's. The two markup bytes count
    // towards the 52 that are kept.
    const std::string title = "abc" + E + "1def " + std::string(60, 'q');
    std::vector<ktb::IssueFile> files = zeneIssue();
    files.insert(files.begin() + 1, {"11-02-01.TXT", articleOf(title, {"qqq zene"})});
    install(files, GetParam());
    kt::searchIssue("qqq");
    const std::string page = storedFile("SEARCH.TXT");
    std::string upper = title;
    kt::upperCaseName(upper);
    // The title's q's hit too, in the total only.
    EXPECT_NE(page.find(resultLine("11-02-01.TXT", 1, upper.substr(0, 52), 1)), std::string::npos);
    // The 60 q's of the title hold 20 matches that do not overlap, and the body adds one.
    EXPECT_NE(page.find(summary(21, 1, 1)), std::string::npos);
}

TEST_P(SearchPage, ASecondShorterSearchReplacesThePageAndShrinksTheEntry) {
    install(zeneIssue(), GetParam());
    // "sor" gives five result lines, pages 1 to 3 of the first article and one page in each of the
    // other two, against two lines for "zene".
    kt::searchIssue("sor");
    const int32_t longer = kt::ArchiveDirectory[kt::findEntry("SEARCH.TXT")].size;
    kt::searchIssue("zene");
    const std::string page = storedFile("SEARCH.TXT");
    EXPECT_LT(int32_t(page.size()), longer);
    EXPECT_EQ(page.substr(0, 15), "Keres\x82s: zene" + CRLF);
    // Leftover bytes of the longer page would still contain the old term.
    EXPECT_EQ(page.find("sor"), std::string::npos);
    EXPECT_NE(page.find(summary(5, 2, 1)), std::string::npos);
}

TEST_P(SearchPage, AHitAcrossTheWindowEdgeCounts) {
    // Body bytes so that "ZENE" occupies article positions 29999..30002.
    std::string title = "Hosszu";
    // Whole lines of 60 bytes are added until fewer than 60 are missing, then a run of y fills up
    // to index 29998. Stopping 60 early leaves at least one y to add, so the unsigned count below
    // cannot wrap.
    std::string body;
    while (title.size() + 2 + body.size() < 29998 - 60) body += std::string(58, 'x') + CRLF;
    body += std::string(29998 - title.size() - 2 - body.size(), 'y');
    body += "ZENE" + CRLF + "vege" + CRLF;
    std::vector<uint8_t> bytes = bytesOf(title + CRLF + body);
    // Guards the construction: one byte off and the word might no longer lie across the edge.
    ASSERT_EQ(textOf(bytes).find("ZENE"), 29998u);
    std::vector<ktb::IssueFile> files = zeneIssue();
    files.insert(files.begin() + 1, {"11-02-01.TXT", bytes});
    install(files, GetParam());
    kt::searchIssue("zene");
    // Counts the line ends up to the end of the word, as the scan does, and derives the page from
    // them.
    const int line = int(std::count(bytes.begin(), bytes.begin() + 30002, '\r'));
    const int hitPage = (line + 17) / 18;
    EXPECT_NE(storedFile("SEARCH.TXT").find(resultLine("11-02-01.TXT", hitPage, centred52("HOSSZU"), 1)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothModes, SearchPage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ExtendedMemory" : "DataFile"; });

// With N result lines the page count is ceil((N + 4) / 18).
class SearchPageCount : public ReaderTest, public ::testing::WithParamInterface<std::tuple<bool, int, int>> {};

// Besides the N results the body has the heading, two blank lines and the summary. With 14 results
// that is 18 lines and one page; with 15 it is 19 lines and two pages.
TEST_P(SearchPageCount, FollowsTheResultLines) {
    const auto [xms, results, pages] = GetParam();
    std::vector<std::string> body = filler(18 * results);
    for (int p = 0; p < results; ++p) body[size_t(18 * p + 5)] = "zz";
    std::vector<ktb::IssueFile> files = zeneIssue();
    files.insert(files.begin() + 1, {"11-02-01.TXT", articleOf("Hosszu", body)});
    install(files, xms);
    kt::searchIssue("zz");
    EXPECT_EQ(kt::ArchiveDirectory[kt::findEntry("SEARCH.TXT")].pages, pages);
    const std::string page = storedFile("SEARCH.TXT");
    EXPECT_NE(page.find(resultLine("11-02-01.TXT", results, centred52("HOSSZU"), 1)), std::string::npos);
    // No result may appear for a page after the last one.
    EXPECT_EQ(page.find(resultLine("11-02-01.TXT", results + 1, centred52("HOSSZU"), 1)), std::string::npos);
    EXPECT_NE(page.find(summary(results, results, 1)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Results, SearchPageCount,
                         ::testing::Values(std::tuple{false, 14, 1}, std::tuple{false, 15, 2},
                                           std::tuple{false, 32, 2}, std::tuple{false, 33, 3},
                                           std::tuple{true, 14, 1}, std::tuple{true, 33, 3}));

// The page lies scrambled in the data file when there is no copy in
// extended memory; with the copy the data file keeps its old bytes.
TEST_P(SearchPage, WrittenScrambledIntoTheDataFileOnlyWithoutTheCopy) {
    install(zeneIssue(), GetParam());
    const std::vector<uint8_t> before = fixture::readHostFile(kt::DataFileName);
    kt::searchIssue("sor");
    // Read through the archive while the data file is still open; after the close below, the
    // host's copy is examined directly.
    const std::string page = storedFile("SEARCH.TXT");
    const kt::DirectoryEntry e = kt::ArchiveDirectory[kt::findEntry("SEARCH.TXT")];
    pc::dosClose(kt::dataFile);
    const std::vector<uint8_t> host = fixture::readHostFile(kt::DataFileName);
    if (GetParam()) {
        EXPECT_EQ(host, before);
        return;
    }
    // Stops before the loop would index past the end of a file that is too short.
    ASSERT_GE(host.size(), size_t(e.offset + e.size));
    std::string unscrambled;
    // The scrambling is an exclusive or with one key byte, so applying it again restores the text.
    for (int32_t i = 0; i < e.size; ++i) unscrambled += char(host[size_t(e.offset + i)] ^ kt::ScrambleKey);
    EXPECT_EQ(unscrambled, page);
    EXPECT_EQ(page.substr(0, 14), "Keres\x82s: sor" + CRLF);
}

TEST(SearchNumbers, PlainAndPadded) {
    struct Case {
        int32_t n;
        const char* plain;
        const char* padded;
    };
    // The padding goes by value, not by length: two zeros below 10, one below 100. Negative
    // numbers are below 10, so they get two zeros whatever their length. The smallest value is
    // written as a subtraction because 2147483648 does not fit an int literal.
    for (const Case& c : std::vector<Case>{{0, "0", "000"},
                                           {7, "7", "007"},
                                           {42, "42", "042"},
                                           {338, "338", "338"},
                                           {1000, "1000", "1000"},
                                           {-5, "-5", "00-5"},
                                           {-50, "-50", "00-50"},
                                           {-2147483647 - 1, "-2147483648", "00-2147483648"}}) {
        EXPECT_EQ(kt::numberText(c.n), c.plain);
        EXPECT_EQ(kt::paddedNumberText(c.n), c.padded);
    }
}

// The match rule read plainly, one byte at a time, as a reference for the
// scan: per article the total and the hits per page.
struct ReferenceResult {
    int total = 0;
    std::map<int, int> pages;
};

// Keeps the number of matched bytes in m and looks at each byte once, with no way back. A term
// that spans a line end is counted on the page where its last byte stands.
ReferenceResult referenceScan(const std::vector<uint8_t>& article, std::string term) {
    kt::upperCaseName(term);
    ReferenceResult r;
    size_t m = 0;
    uint32_t lineEnds = 0;
    for (uint8_t byte : article) {
        const uint8_t c = kt::upperCaseChar(byte);
        if (c == 13) ++lineEnds;
        // An empty term has no byte to compare and gives no hits.
        if (term.empty()) continue;
        if (c == uint8_t(term[m])) {
            if (m + 1 == term.size()) {
                ++r.total;
                // Before the first line end the scan is in the title, so such a hit adds to the
                // total but belongs to no page.
                if (lineEnds > 0) ++r.pages[int((lineEnds + 17) / 18)];
                // Matches do not overlap: "aaaa" holds two hits for "aa", not three.
                m = 0;
            } else {
                ++m;
            }
        } else {
            m = 0;
        }
    }
    return r;
}

// Result lines of a page: page number -> count.
std::map<int, int> resultPages(const std::string& page, const std::string& name) {
    std::map<int, int> pages;
    const std::string head = E + "'" + name + ":";
    for (size_t at = page.find(head); at != std::string::npos; at = page.find(head, at + 1)) {
        // The conversion stops at the quote after the page number.
        const int p = std::stoi(page.substr(at + head.size()));
        const size_t colon = page.find(E + E + ": ", at);
        // Skips the four bytes of E, E, colon and space to reach the count. Searching from the
        // link's own position finds the count of the same line.
        pages[p] = std::stoi(page.substr(colon + 4));
    }
    return pages;
}

int summaryTotal(const std::string& page) {
    const std::string head = "\x99sszesen " + E + "4";
    return std::stoi(page.substr(page.find(head) + head.size()));
}

class SearchAgainstReference : public ReaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SearchAgainstReference, TrickyAndRandomTexts) {
    // A fixed seed, with the plain remainder below instead of a library distribution, gives the
    // same texts on each run.
    std::mt19937 random(11);
    // Few letters, both cases, accents and line ends: many partial matches.
    const std::string alphabet = "AaBb\xA0\x8F\r";
    std::vector<std::vector<uint8_t>> texts = {
        bytesOf("T\r\nAAAB AAB AABAAB\r\n"),
        bytesOf("T\r\nABABAC ABAC ABABABAC\r\n"),
        bytesOf("T\r\naaaa aaa\r\naa\r\n"),
        bytesOf("AA title AAB\r\nbody AAB\r\n"),
    };
    for (int k = 0; k < 6; ++k) {
        std::vector<uint8_t> text = bytesOf("Cim\r\n");
        const size_t n = k < 5 ? 2000 : 70000;  // the last one spans three windows
        for (size_t i = 0; i < n; ++i) {
            const char c = alphabet[random() % alphabet.size()];
            text.push_back(uint8_t(c));
            // A CR is followed by LF so that the random texts have proper line ends and spread
            // over several pages.
            if (c == '\r') text.push_back('\n');
        }
        texts.push_back(text);
    }
    std::vector<ktb::IssueFile> files = zeneIssue();
    for (size_t i = 0; i < texts.size(); ++i)
        files.insert(files.begin() + 1 + long(i), {"11-03-0" + std::to_string(i) + ".TXT", texts[i]});
    install(files, GetParam());
    // The literals are split after \xA0 and \x8F because A and B are hex digits and would
    // otherwise be read as part of the escape. One term holds a line end and matches across two
    // lines.
    for (const std::string term : {"AAB", "aab", "ABAC", "aa", "a", "\xA0" "A\x8F", "B\r\nA", "A\x8F" "B"}) {
        kt::searchIssue(term);
        const std::string page = storedFile("SEARCH.TXT");
        int total = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            const ReferenceResult r = referenceScan(texts[i], term);
            total += r.total;
            std::map<int, int> listed;
            // A hit past the entry's last page gets no result line, so it is dropped from the
            // expected list, yet it stays in the total.
            const uint16_t entryPages = kt::ArchiveDirectory[kt::findEntry("11-03-0" + std::to_string(i) + ".TXT")].pages;
            for (const auto& [p, count] : r.pages)
                if (p <= entryPages) listed[p] = count;
            EXPECT_EQ(resultPages(page, "11-03-0" + std::to_string(i) + ".TXT"), listed) << "text " << i << " term " << term;
        }
        // The fixture's own articles hold some of the letters too.
        for (const ktb::IssueFile& f : zeneIssue())
            if (kt::searchableEntry(kt::findEntry(f.name))) total += referenceScan(f.bytes, term).total;
        EXPECT_EQ(summaryTotal(page), total) << term;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, SearchAgainstReference, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ExtendedMemory" : "DataFile"; });

} // namespace
