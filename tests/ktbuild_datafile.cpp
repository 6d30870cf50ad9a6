// The data file layout, the page counts and the installed directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/state.h"
#include "ktbuild/datafile.h"
#include "ktbuild/ktbuild.h"

namespace {

// Checks the library that turns an issue's files into one data file and its directory. Files are
// handed over in memory to assemble, whose entries and bytes are compared with offsets worked out
// by hand; the result then goes on into the installed directory, or into a tab-separated table and
// back. The installed directory is a global table, so its test writes to state that outlives it.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::string bodyOfLines(int lines, bool lastEnded) {
    std::string body;
    for (int i = 1; i <= lines; ++i) {
        body += "line " + std::to_string(i);
        if (i < lines || lastEnded) body += "\r\n";
    }
    return body;
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct PageCase {
    const char* what;
    std::string article;
    uint16_t pages;
};

TEST(KtbuildPages, CountsEighteenLinePagesOfTheBody) {
    // The title line is not counted; the lines after it are divided by 18 and rounded up, with one
    // page as the least. So 18 lines give 1, 19 give 2, and 36 ended lines plus a lone x make 37
    // and give 3.
    const PageCase cases[] = {
        {"empty body", "Title\r\n", 1},
        {"no line end at all", "Title only", 1},
        {"one line", "T\r\n" + bodyOfLines(1, true), 1},
        {"18 lines", "T\r\n" + bodyOfLines(18, true), 1},
        {"19 lines", "T\r\n" + bodyOfLines(19, true), 2},
        {"36 lines", "T\r\n" + bodyOfLines(36, true), 2},
        {"37 lines, last without CR LF", "T\r\n" + bodyOfLines(37, false), 3},
        {"36 lines then a last one without CR LF", "T\r\n" + bodyOfLines(36, true) + "x", 3},
        {"19 empty lines", "T\r\n" + repeated("\r\n", 19), 2},
        {"a line of only 0x1A still counts", "T\r\n" + bodyOfLines(18, true) + "\x1a", 2},
    };
    for (const PageCase& c : cases) EXPECT_EQ(ktb::countPages(bytesOf(c.article)), c.pages) << c.what;
}

TEST(KtbuildAssemble, LaysFilesBackToBackScrambledFromOffset36) {
    std::vector<ktb::IssueFile> files = {
        {"A.TXT", bytesOf("Title\r\n" + bodyOfLines(20, true))},
        {"B.PCX", {0x00, 0xFF, 0x6B}},
        {"EMPTY.TXT", {}},
    };
    ktb::BuiltIssue issue = ktb::assemble(files);
    ASSERT_EQ(issue.entries.size(), 3u);
    EXPECT_EQ(issue.entries[0].offset, 36);
    EXPECT_EQ(issue.entries[1].offset, 36 + int32_t(files[0].bytes.size()));
    EXPECT_EQ(issue.entries[2].offset, issue.entries[1].offset + 3);
    EXPECT_EQ(issue.entries[2].size, 0);
    EXPECT_EQ(issue.dataFile.size(), 36 + files[0].bytes.size() + 3);
    // Twenty body lines need two pages, a picture has none, and an empty text still counts as one.
    EXPECT_EQ(issue.entries[0].pages, 2);
    EXPECT_EQ(issue.entries[1].pages, 0);
    EXPECT_EQ(issue.entries[2].pages, 1);
    EXPECT_STREQ(issue.entries[1].name, "B.PCX");
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(issue.dataFile[size_t(issue.entries[1].offset) + k], files[1].bytes[k] ^ kt::ScrambleKey);
}

TEST(KtbuildAssemble, InstallDirectoryFillsFromEntryOneAndZeroesTheRest) {
    // Junk beforehand gives the zero checks below their meaning: a slot the install left alone
    // would still read 55h.
    std::memset(kt::ArchiveDirectory, 0x55, sizeof kt::ArchiveDirectory);
    ktb::BuiltIssue issue = ktb::assemble({{"FOMENU.TXT", bytesOf("Menu\r\nx")}, {"LONGNAME.PCX", {1, 2}}});
    ktb::installDirectory(issue);
    EXPECT_EQ(kt::ArchiveDirectory[0].name[0], 0);
    EXPECT_EQ(kt::ArchiveDirectory[0].size, 0);
    EXPECT_STREQ(kt::ArchiveDirectory[1].name, "FOMENU.TXT");
    EXPECT_EQ(kt::ArchiveDirectory[1].offset, 36);
    EXPECT_STREQ(kt::ArchiveDirectory[2].name, "LONGNAME.PCX");
    // Menu, CR LF and x are 7 bytes, so the second file starts at 43.
    EXPECT_EQ(kt::ArchiveDirectory[2].offset, 36 + 7);
    // Slot 0 stays blank and entries count from 1, so the last slot is EntryCount itself and the
    // loop includes it.
    for (int i = 3; i <= kt::EntryCount; ++i) {
        ASSERT_EQ(kt::ArchiveDirectory[i].name[0], 0) << i;
        ASSERT_EQ(kt::ArchiveDirectory[i].size, 0) << i;
        ASSERT_EQ(kt::ArchiveDirectory[i].pages, 0) << i;
    }
}

TEST(KtbuildDirectoryTable, ReadsBackWhatItWrites) {
    ktb::BuiltIssue issue = ktb::assemble({{"KT#1.TXT", bytesOf("T\r\n")}, {"X.PCX", {9}}});
    std::string tsv = ktb::directoryTable(issue.entries);
    EXPECT_EQ(tsv.substr(0, tsv.find('\n')), "entry\tname\toffset\tsize\tpages");
    std::vector<ktb::Diagnostic> faults;
    auto back = ktb::parseDirectoryTable(tsv, "d.tsv", &faults);
    EXPECT_TRUE(faults.empty());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_STREQ(back[0].name, "KT#1.TXT");
    EXPECT_EQ(back[1].offset, issue.entries[1].offset);
    EXPECT_EQ(back[1].size, 1);

    auto broken = ktb::parseDirectoryTable("entry\tname\toffset\tsize\tpages\n1\tA.TXT\t36\n", "d.tsv", &faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(ktb::formatDiagnostic(faults[0]).rfind("d.tsv:2: ", 0), 0u);
}

} // namespace
