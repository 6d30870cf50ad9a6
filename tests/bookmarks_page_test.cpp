// The bookmark page: BOOKMARK.TXT byte for byte from the ten slots, its
// links, its directory entry, and what it leaves of the area around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/state.h"
#include "reader/bookmarks.h"
#include "reader_support.h"

namespace {

using reader_test::ReaderTest;

// Kept apart from the digit that follows it: a hex escape swallows every hex digit after it, so
// "\xEF4" would be read as one oversized character instead of the byte 0xEF and a '4'.
const std::string E = "\xEF";
const std::string CRLF = "\r\n";
const std::string Title = "K\x94nyvjelz\x93k";
// Far larger than any page written here, so writing always shortens the entry and leaves old bytes
// behind it to check.
constexpr int32_t AreaSize = 3834;

// Reads as many bytes as the directory entry gives, so a wrong size shows up as missing or extra
// text. The index from findEntry() is used unchecked: the name must be in the installed issue.
std::string storedFile(const std::string& name) {
    const int entry = kt::findEntry(name);
    std::vector<uint8_t> bytes(size_t(kt::ArchiveDirectory[entry].size));
    if (!bytes.empty()) kt::readArchiveBytes(entry, 0, bytes.data(), uint32_t(bytes.size()));
    return std::string(bytes.begin(), bytes.end());
}

std::string head() { return Title + CRLF + std::string(31, ' ') + E + "4" + Title + E + "0" + CRLF + CRLF + CRLF + CRLF; }

std::string emptySlot(int j) { return E + "4 #" + std::to_string(j) + ": " + E + "0" + CRLF; }

// The order matters: IMPRESUM.TXT comes right after the bookmark page, so a write past the area
// would damage bytes that a test compares. The '#' filling makes untouched bytes of the area
// recognisable.
std::vector<ktb::IssueFile> bookmarkIssue() {
    std::vector<ktb::IssueFile> files;
    files.push_back({"MENUKEP.PCX", fixture::patternBytes(500, 3)});
    files.push_back({"FOMENU.TXT", fixture::articleBytes("Fomenu", 5, "menu")});
    files.push_back({"CIKK.TXT", fixture::articleBytes("Cikk", 18 * 10, "cikk")});
    files.push_back({"BOOKMARK.TXT", std::vector<uint8_t>(size_t(AreaSize), '#')});
    files.push_back({"IMPRESUM.TXT", fixture::articleBytes("Impresszum", 5, "imp")});
    files.push_back({"SEARCH.TXT", fixture::articleBytes("Kereses", 2, "k")});
    return files;
}

class BookmarkPage : public ReaderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        install(bookmarkIssue(), GetParam());
    }
};

TEST_P(BookmarkPage, NoBookmarkListsTenEmptySlotsAndNoLink) {
    kt::writeBookmarkPage();
    std::string expected = head();
    for (int j = 0; j < 10; ++j) expected += emptySlot(j);
    EXPECT_EQ(storedFile("BOOKMARK.TXT"), expected);
    const kt::DirectoryEntry& e = kt::ArchiveDirectory[kt::findEntry("BOOKMARK.TXT")];
    // The size drops from 3834 to the length of the text: 67 bytes of head and ten slots of 11
    // bytes, 177.
    EXPECT_EQ(e.size, int32_t(expected.size()));
    EXPECT_EQ(e.pages, 1);
    EXPECT_EQ(kt::openArticle, kt::findEntry("BOOKMARK.TXT"));
    EXPECT_EQ(view("BOOKMARK.TXT"), 70);
    EXPECT_EQ(kt::linkCount, 0);
    EXPECT_EQ(reader_test::lineText(5), " #0:");
    EXPECT_EQ(reader_test::lineText(14), " #9:");
}

TEST_P(BookmarkPage, ASlotAtPageSevenLinksToPageSeven) {
    // The page is padded to three characters both in the link and in the visible text, so 7
    // becomes "  7", while 1234 simply takes four. The last value of the slot appears nowhere in
    // the page.
    kt::bookmarks[2] = {"CIKK.TXT", "      Cikk", 7, 3};
    kt::bookmarks[9] = {"CIKK.TXT", "Hosszu", 1234, 1};
    kt::writeBookmarkPage();
    std::string expected = head() + emptySlot(0) + emptySlot(1);
    expected += E + "4 #2: " + E + "0" + E + "'CIKK.TXT:  7'      Cikk,   7. OLDAL" + E + E + CRLF;
    for (int j = 3; j < 9; ++j) expected += emptySlot(j);
    expected += E + "4 #9: " + E + "0" + E + "'CIKK.TXT:1234'Hosszu, 1234. OLDAL" + E + E + CRLF;
    EXPECT_EQ(storedFile("BOOKMARK.TXT"), expected);

    key("Enter");
    EXPECT_EQ(view("BOOKMARK.TXT"), -1);
    ASSERT_EQ(kt::linkCount, 2);
    // Links count from 1, and the title keeps its leading blanks.
    EXPECT_EQ(kt::links[1].text, "      Cikk,   7. OLDAL");
    EXPECT_EQ(kt::links[2].page, 1234);
    EXPECT_EQ(result, "CIKK.TXT");
    EXPECT_EQ(page, 7);
}

TEST_P(BookmarkPage, TenFullSlotsFitAndLeaveTheRestOfTheAreaAndTheNextEntry) {
    for (int j = 0; j < 10; ++j)
        kt::bookmarks[j] = {"ABCDEFGH.TXT", std::string(60, char('a' + j)), uint16_t(100 + j), 1};
    const int entry = kt::findEntry("BOOKMARK.TXT");
    // A copy, not a reference: writing the page changes the size in the directory, and the old one
    // is needed below.
    const kt::DirectoryEntry area = kt::ArchiveDirectory[entry];
    kt::writeBookmarkPage();
    const std::string first = storedFile("BOOKMARK.TXT");
    std::string expected = head();
    for (int j = 0; j < 10; ++j)
        expected += E + "4 #" + std::to_string(j) + ": " + E + "0" + E + "'ABCDEFGH.TXT:" + std::to_string(100 + j) +
                    "'" + std::string(60, char('a' + j)) + ", " + std::to_string(100 + j) + ". OLDAL" + E + E + CRLF;
    EXPECT_EQ(first, expected);
    // A full slot takes 104 bytes here, so the page is 67 + 1040 = 1107 bytes.
    EXPECT_LT(first.size(), size_t(1200));
    EXPECT_EQ(kt::ArchiveDirectory[entry].pages, 1);
    EXPECT_EQ(kt::ArchiveDirectory[entry].offset, area.offset);

    // Twice in a row: the same bytes.
    kt::writeBookmarkPage();
    EXPECT_EQ(storedFile("BOOKMARK.TXT"), first);

    // The rest of the old area and the start of the next entry keep their bytes.
    const std::vector<uint8_t> next = fixture::articleBytes("Impresszum", 5, "imp");
    const size_t tail = area.size - first.size();
    std::vector<uint8_t> rest(tail + next.size());
    // Stretches the entry over its neighbour so that one read covers both: from byte 1107, the
    // 2727 bytes left of the area and then the whole next article.
    kt::ArchiveDirectory[entry].size = area.size + int32_t(next.size());
    kt::readArchiveBytes(entry, int32_t(first.size()), rest.data(), uint32_t(rest.size()));
    EXPECT_EQ(std::string(rest.begin(), rest.begin() + long(tail)), std::string(tail, '#'));
    EXPECT_EQ(std::vector<uint8_t>(rest.begin() + long(tail), rest.end()), next);
}

// The test never calls writeBookmarkPage() itself: viewing the page has to rebuild it, the second
// time with the slot filled in between.
TEST_P(BookmarkPage, OpeningItRegeneratesItFromTheSlots) {
    EXPECT_EQ(view("BOOKMARK.TXT"), 70);
    EXPECT_EQ(kt::linkCount, 0);
    kt::bookmarks[0] = {"CIKK.TXT", "Cikk", 3, 1};
    EXPECT_EQ(view("BOOKMARK.TXT"), 70);
    ASSERT_EQ(kt::linkCount, 1);
    EXPECT_EQ(kt::links[1].target, "CIKK.TXT");
    EXPECT_EQ(kt::links[1].page, 3);
    EXPECT_EQ(reader_test::lineText(5), " #0: Cikk,   3. OLDAL");
}

// Googletest accepts only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(BothModes, BookmarkPage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ExtendedMemory" : "DataFile"; });

} // namespace
