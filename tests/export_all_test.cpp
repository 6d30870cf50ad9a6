// The whole-issue export behind "KIMENT": every article but the three fixed
// pages, every picture but the buttons, and the percentage on the text screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/state.h"
#include "archive/export.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "support/fixture_issue.h"
#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;

// In the screen's single-byte characters, 33 of them, so the text fills columns 0 to 32. The host
// output has the same letter as two UTF-8 bytes.
const std::string Announcement = "A cikkek kiment\x82se folyamatban...";

// Searching backwards from position 0 can match only at the very start of the name.
bool isButton(const std::string& name) { return name.rfind("GOMB", 0) == 0; }
bool isFixedPage(const std::string& name) {
    return name == "SEARCH.TXT" || name == "IMPRESUM.TXT" || name == "BOOKMARK.TXT";
}
// The length is compared first; for a shorter name the subtraction would wrap around to a huge
// position and compare() would throw.
bool endsWith(const std::string& name, const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The body of a plain article: everything after its heading's CR LF.
std::vector<uint8_t> bodyOf(const std::vector<uint8_t>& article) {
    // Stops at the first CR and skips two bytes without looking at the second. The bound keeps i +
    // 2 within the article, and a CR LF at the very end gives an empty body.
    for (size_t i = 0; i + 1 < article.size(); ++i)
        if (article[i] == '\r') return std::vector<uint8_t>(article.begin() + long(i) + 2, article.end());
    return {};
}

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The console row that starts with the announcement, or -1.
int announcementRow() {
    for (int row = 0; row < pc::ConsoleRows; ++row) {
        bool same = true;
        // The cell is compared with an unsigned byte because 0x82 is negative where char is signed
        // and would then never match.
        for (size_t i = 0; i < Announcement.size() && same; ++i)
            same = pc::consoleCell(int(i), row).character == uint8_t(Announcement[i]);
        if (same) return row;
    }
    return -1;
}

// The characters from column 34 (the CRT's column 35) to the row's end, trimmed.
std::string percentageOn(int row) {
    std::string text;
    // Column 33 is the blank after the announcement. Only trailing blanks are trimmed, so a number
    // that started further right would keep its leading blanks and fail the comparison.
    for (int c = 34; c < pc::ConsoleColumns; ++c) text += char(pc::consoleCell(c, row).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

using ExportAllTest = fixture::IssueMachineTest;

TEST_F(ExportAllTest, WritesEveryArticleButTheFixedPagesAndEveryPictureButTheButtons) {
    // The whole directory order of the issue, with a masthead of its own.
    std::vector<ktb::IssueFile> files = fixture::manifestIssue();
    // Points into an element of files, so the vector must not grow or shrink while it is in use.
    std::vector<uint8_t>* picture = nullptr;
    for (ktb::IssueFile& f : files) {
        // The masthead gets a markup escape to show that it is copied as it stands. The literal is
        // split so that the 1 does not become part of the hex escape.
        if (f.name == "IMPRESUM.TXT") f.bytes = fixture::articleBytes("Impresszum \xEF" "1", 3, "imp");
        if (f.name == "STUDIO.PCX") picture = &f.bytes;
    }
    ASSERT_NE(picture, nullptr);
    *picture = fixture::patternBytes(64000, 21);  // more than two blocks
    const ktb::BuiltIssue issue = fixture::installIssue(files);
    fixture::openIssue(false);

    // The export ends the program itself; runUntilEnd() catches that and returns the exit status.
    EXPECT_EQ(fixture::runUntilEnd([] { kt::exportAllArticles(); }), 0);

    const std::vector<uint8_t> masthead = fixture::plainBytes(issue, "IMPRESUM.TXT");
    int articles = 0, pictures = 0;
    for (const ktb::IssueFile& f : files) {
        SCOPED_TRACE(f.name);
        if (endsWith(f.name, ".TXT")) {
            if (isFixedPage(f.name)) {
                EXPECT_FALSE(fs::exists(f.name));
                continue;
            }
            ++articles;
            // The article's own heading line is dropped and the masthead stands in its place.
            EXPECT_TRUE(fixture::readHostFile(f.name) == joined(masthead, bodyOf(fixture::plainBytes(issue, f.name))));
        } else if (endsWith(f.name, ".PCX")) {
            if (isButton(f.name)) {
                EXPECT_FALSE(fs::exists(f.name));
                continue;
            }
            ++pictures;
            EXPECT_TRUE(fixture::readHostFile(f.name) == fixture::plainBytes(issue, f.name));
        }
    }
    // Without the two totals the loop would also pass if the name tests matched nothing.
    EXPECT_EQ(articles, 338);
    EXPECT_EQ(pictures, 13);

    // One line on the text screen, ending at 100, then a line end.
    const int row = announcementRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(percentageOn(row), "100%");
    EXPECT_EQ(pc::consoleCell(33, row).character, ' ');
    EXPECT_EQ(pc::whereY(), row + 2);
    EXPECT_EQ(pc::whereX(), 1);
    // The text runs straight from the announcement to 100%, so the percentages shown on the way
    // must not reach the host output in between.
    EXPECT_NE(consoleOutput().find("A cikkek kiment\xC3\xA9se folyamatban... 100%\n"), std::string::npos);
}

TEST_F(ExportAllTest, ThePercentageIsRoundedToTheNearestWholeNumber) {
    // 370 articles; an output that cannot be created stops the run right
    // after the percentage of the entry before it.
    std::vector<ktb::IssueFile> files;
    for (int i = 1; i <= kt::EntryCount; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "E%03d.TXT", i);
        files.push_back({name, fixture::articleBytes(name, 1)});
    }
    fixture::installIssue(files);
    struct Case {
        int lastDone;  // the entry whose percentage stays on the screen
        const char* shown;
    };
    // Cutting off the fraction would give 0%, 49% and 99% for entries 2, 184 and 369, so these
    // three tell rounding from truncation. Entry 369 shows 100% although one entry is still to
    // come.
    const Case cases[] = {
        {1, "0%"},      // 0.27
        {2, "1%"},      // 0.54
        {184, "50%"},   // 49.73
        {185, "50%"},   // 50 exactly
        {369, "100%"},  // 99.73
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The screen is cleared for each case, since announcementRow() takes the first match from
        // the top and could find the line of an earlier run.
        pc::resetMachineForTest();
        pc::resetConsole();
        fixture::openIssue(false);
        char blocked[13];
        std::snprintf(blocked, sizeof blocked, "E%03d.TXT", c.lastDone + 1);
        writeFile(blocked, "x");
        // An existing read-only file makes creating the output fail with access denied, which
        // becomes the exit status. For 369 the blocked file is E370.TXT, the last entry.
        ASSERT_EQ(pc::dosSetAttributes(blocked, pc::AttrReadOnly), pc::DosOk);
        EXPECT_EQ(fixture::runUntilEnd([] { kt::exportAllArticles(); }), pc::DosAccessDenied);
        const int row = announcementRow();
        ASSERT_GE(row, 0);
        EXPECT_EQ(percentageOn(row), c.shown);
        // The block has to go before the next case: the first one blocks E002.TXT, which the
        // second must be able to write to reach its 1%.
        pc::dosSetAttributes(blocked, 0);
        fs::remove(blocked);
    }
}

// "KIMENT" on the built reader, in a copy of the built issue.
class KimentEndToEnd : public ::testing::Test {
protected:
    // A skip leaves SetUp() at once, so work stays empty and TearDown() has nothing to remove.
    void SetUp() override {
        if (!reader_run::readerBuilt() || !fs::exists(fs::path(KT11_BINARY_DIR) / "directory.tsv"))
            GTEST_SKIP() << "kt11 and its issue are not built";
        work = reader_run::makeWorkFolder("kiment");
        ASSERT_FALSE(work.empty());
        reader_run::copyIssue(work);
        std::ofstream(work / "empty.script") << "# KIMENT waits for nothing\n";
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }

    using Entry = reader_run::DirectoryRow;
    std::vector<Entry> directory() const { return reader_run::readDirectoryTable(); }
    // The data file is scrambled by XOR with one key byte, so the same step that scrambled it
    // restores it. The entry must lie wholly inside data; no bounds are checked.
    std::vector<uint8_t> plain(const std::vector<uint8_t>& data, const Entry& e) const {
        std::vector<uint8_t> bytes(data.begin() + long(e.offset), data.begin() + long(e.offset + e.size));
        for (uint8_t& b : bytes) b ^= kt::ScrambleKey;
        return bytes;
    }
    // A file that cannot be opened gives an empty vector rather than an error, so a missing export
    // shows up as a failed comparison.
    static std::vector<uint8_t> fileBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path work;
};

TEST_F(KimentEndToEnd, ExportsTheIssueAndEndsWithStatusZero) {
    // The argument is given in lower case, so this also covers how the word is recognised.
    const reader_run::Result r = reader_run::runReader(work, work / "empty.script", "kiment", {}, true);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    const std::vector<uint8_t> out = fileBytes(work / "out.txt");
    const std::string output(out.begin(), out.end());
    EXPECT_NE(output.find("A cikkek kiment\xC3\xA9se folyamatban... 100%\n"), std::string::npos) << output;

    std::set<std::string> texts, pictures;
    for (const auto& entry : fs::directory_iterator(work / "run")) {
        const std::string name = entry.path().filename().string();
        if (endsWith(name, ".TXT")) texts.insert(name);
        if (endsWith(name, ".PCX")) pictures.insert(name);
    }
    // Counts every text in the run folder, so a stray one fails here even if its name is not in
    // the directory.
    EXPECT_EQ(texts.size(), 338u);

    const std::vector<uint8_t> data = fileBytes(work / "run" / "KT#11.DAT");
    const std::vector<Entry> entries = directory();
    ASSERT_EQ(entries.size(), size_t(kt::EntryCount));
    std::vector<uint8_t> masthead;
    // Found in a pass of its own, because the loop below needs the masthead for every article,
    // including those listed before it.
    for (const Entry& e : entries)
        if (e.name == "IMPRESUM.TXT") masthead = plain(data, e);
    ASSERT_FALSE(masthead.empty());
    std::set<std::string> expectedPictures;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        if (endsWith(e.name, ".PCX")) {
            if (isButton(e.name)) {
                EXPECT_EQ(pictures.count(e.name), 0u);
                continue;
            }
            expectedPictures.insert(e.name);
            EXPECT_TRUE(fileBytes(work / "run" / e.name) == plain(data, e));
        } else if (endsWith(e.name, ".TXT")) {
            EXPECT_EQ(texts.count(e.name), isFixedPage(e.name) ? 0u : 1u);
            if (isFixedPage(e.name)) continue;
            // Masthead first; no markup escape is left in the article's text.
            const std::vector<uint8_t> written = fileBytes(work / "run" / e.name);
            // Has to stop the test on failure: std::equal below reads masthead.size() bytes from
            // written without knowing where it ends.
            ASSERT_GE(written.size(), masthead.size());
            EXPECT_TRUE(std::equal(masthead.begin(), masthead.end(), written.begin()));
            // Counting starts behind the masthead, which is copied with whatever markup it holds.
            const long escapes = std::count(written.begin() + long(masthead.size()), written.end(), uint8_t(0xEF));
            EXPECT_EQ(escapes, 0);
        }
    }
    EXPECT_EQ(expectedPictures.size(), 13u);
    // Comparing the sets also catches a picture that was written without being in the directory.
    EXPECT_EQ(pictures, expectedPictures);
}

} // namespace
